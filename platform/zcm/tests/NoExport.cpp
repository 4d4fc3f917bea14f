// A library in a component's file name that exports no CreateComponentInstance.
extern "C" __declspec(dllexport) int SomethingElse()
{
    return 1;
}
