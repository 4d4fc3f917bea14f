#pragma once

// The scheme the pen and the font caches share: one object per description, kept for the life
// of the process, deleted with the cache.
#include <algorithm>
#include <list>

namespace Zfw::Graph::GdiCache {

// The cached object made from the description (its `field`), or null.
template <class Object, class Description>
Object* find(const std::list<Object*>& cache, const Description& description, Description Object::*field)
{
    auto at = std::find_if(cache.begin(), cache.end(), [&](const Object* o) { return o->*field == description; });
    return at == cache.end() ? nullptr : *at;
}

template <class Object, class Description>
Object* get(std::list<Object*>& cache, const Description& description, Description Object::*field)
{
    if (Object* cached = find(cache, description, field))
        return cached;
    auto* made = new Object(description);
    cache.push_back(made);
    return made;
}

template <class Object>
void release(std::list<Object*>& cache)
{
    for (Object* object : cache) {
        object->DeleteObject();
        delete object;
    }
    cache.clear();
}

} // namespace Zfw::Graph::GdiCache
