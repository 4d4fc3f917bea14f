/*
 * Moves bytes between image files and chip memory on the dialog's worker, leaving the file formats
 * to the helper's COM buffer object. An upload loads the image and passes it to the HexEditorData
 * cache; a download reads the chip in one transaction and then saves the file. Both run() methods
 * catch every exception and keep its text for the dialog, which reads it when the group sends the
 * finished task. The download's transaction is shared with the cancelling thread under
 * m_transactionLock, and calls on it are made outside that lock.
 */
#include "FileBufferTasks.h"

#include "AccessorTransaction.h"
#include "AnswerElements.h"
#include "MemoryPaneIds.h"

#include <comdef.h>

#include <exception>
#include <stdexcept>

namespace MemoryPane {

namespace {

// Asks for IUnknown first and for the buffer interface only after OleRun, because an object in a
// local server may have to be put into the running state before it gives out its other interfaces.
// The calling thread must have entered a COM apartment.
IKV_BufferPtr createBufferAccessor()
{
    CLSID classId{};
    IUnknown* created = nullptr;
    if (FAILED(CLSIDFromProgID(L"CKavrelHelper7.BufferAccessor", &classId)) ||
        FAILED(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&created))))
        throw std::runtime_error("Error. Couldn't create buffer class.");
    OleRun(created);
    IKV_BufferPtr buffer(created);
    // The smart pointer holds its own reference by now. Releasing before the null test frees the
    // object also when it lacks the buffer interface.
    created->Release();
    if (!buffer)
        throw std::runtime_error("Error. Couldn't create buffer class.");
    return buffer;
}

// An empty _bstr_t may convert to a null pointer, from which a std::string must not be built.
std::string text(const _bstr_t& value)
{
    return value.length() ? std::string(static_cast<const char*>(value)) : std::string();
}

std::string systemText(const _com_error& error)
{
    const char* message = error.ErrorMessage();
    return message ? message : "";
}

} // namespace

// ---- images ----

MemoryImage loadImageFile(const std::string& path)
{
    const IKV_BufferPtr buffer = createBufferAccessor();
    check(buffer->Load(_bstr_t(path.c_str())), buffer, IID_IKV_Buffer);
    long start = 0;
    check(buffer->get_Address(&start), buffer, IID_IKV_Buffer);
    SAFEARRAY* data = nullptr;
    check(buffer->get_Data(&data), buffer, IID_IKV_Buffer);
    const ArrayHolder held(data);
    MemoryImage image;
    // The interface carries the address as a signed long; the cast restores the unsigned value, so
    // -2147483648 becomes 0x80000000.
    image.start = static_cast<uint32_t>(start);
    // No data gives an empty image, for which the upload writes nothing and succeeds.
    if (!data)
        return image;
    const AnswerElements elements(data);
    image.bytes.reserve(static_cast<size_t>(elements.count()));
    for (int64_t i = 0; i < elements.count(); ++i) {
        const VARIANT& element = elements[static_cast<uint32_t>(i)];
        // A hole also gets a byte, a mere placeholder, so that index i in both vectors stands for
        // the address start + i. Only held tells whether the byte counts.
        image.bytes.push_back(V_UI1(&element));
        image.held.push_back(V_VT(&element) != VT_EMPTY);
    }
    return image;
}

void saveImageFile(const std::string& path, uint32_t address, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        throw std::runtime_error("Error. Empty buffer.");
    const IKV_BufferPtr buffer = createBufferAccessor();
    // The array's lower bound carries the start address to the buffer: 16 bytes at 0x1000 give the
    // indexes 0x1000 to 0x100F. The raw element pointer below still counts from 0.
    SAFEARRAYBOUND bound{static_cast<ULONG>(bytes.size()), static_cast<LONG>(address)};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    if (!array)
        throw std::runtime_error("Error. Couldn't create safe array.");
    const ArrayHolder held(array);
    VARIANT* elements = nullptr;
    if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements))))
        throw std::runtime_error("Error. Couldn't access safe array.");
    for (size_t i = 0; i < bytes.size(); ++i) {
        V_VT(&elements[i]) = VT_UI1;
        V_UI1(&elements[i]) = bytes[i];
    }
    // The access locks the array, so it has to end before the array is handed to the buffer.
    // Nothing in the loop above can throw and skip this call.
    SafeArrayUnaccessData(array);
    check(buffer->put_Data(array), buffer, IID_IKV_Buffer);
    check(buffer->Save(_bstr_t(path.c_str())), buffer, IID_IKV_Buffer);
}

// ---- error texts ----

std::string uploadErrorText()
{
    // The rethrow needs an exception in flight, so this may only be called from within a catch
    // block; elsewhere it would end the process. _com_error is not a std::exception and needs a
    // handler of its own.
    try {
        throw;
    } catch (const _com_error& error) {
        const std::string description = text(error.Description());
        return description.empty() ? systemText(error) : description + ", " + systemText(error);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

// Like uploadErrorText it must be called from a catch block, but it puts the system text first and
// the description on a second line.
std::string downloadErrorText()
{
    try {
        throw;
    } catch (const _com_error& error) {
        const std::string description = text(error.Description());
        return description.empty() ? systemText(error) : systemText(error) + "\n" + description;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

// ---- tasks ----

FileBufferDlg::TaskBase::TaskBase(HexEditorData* data, uint32_t address, uint32_t size, const std::string& path)
    : m_data(data), m_address(address), m_size(size), m_path(path)
{
}

FileBufferDlg::UploadTask::UploadTask(HexEditorData* data, uint32_t offset, const std::string& path)
    : TaskBase(data, offset, 0, path)
{
}

void FileBufferDlg::UploadTask::run()
{
    // Lets finishUpload tell a task that started from one that a stop removed from the queue.
    m_ran = true;
    try {
        const MemoryImage image = loadImageFile(m_path);
        // The offset shifts the image: offset 0x100 and an image starting at 0x2000 write from
        // 0x2100.
        const uint32_t first = m_address + image.start;
        // Each run of held bytes is written as it stands; a hole keeps the chip's bytes.
        size_t index = 0;
        // With held bytes at indexes 0, 1 and 3, SetBytes is called twice: two bytes at first,
        // then one byte at first + 3.
        while (index < image.bytes.size()) {
            if (!image.held[index]) {
                ++index;
                continue;
            }
            const size_t runStart = index;
            while (index < image.bytes.size() && image.held[index])
                ++index;
            m_data->SetBytes(first + static_cast<uint32_t>(runStart),
                             std::vector<uint8_t>(image.bytes.begin() + runStart, image.bytes.begin() + index));
        }
        m_succeeded = true;
    } catch (...) {
        // Runs handed over before the failure stay in the cache.
        m_errorText = uploadErrorText();
    }
}

FileBufferDlg::DownloadTask::DownloadTask(HexEditorData* data, uint32_t address, uint32_t size,
                                          const std::string& path)
    : TaskBase(data, address, size, path)
{
}

void FileBufferDlg::DownloadTask::run()
{
    m_ran = true;
    try {
        // GetAccessor returns a reference for the caller; false adopts it without adding one.
        const IKV_MemoryAccessorPtr accessor(m_data->GetAccessor(), false);
        if (!accessor || m_size == 0)
            return;
        const std::vector<uint8_t> bytes = readChip(accessor);
        saveImageFile(m_path, m_address, bytes);
        m_succeeded = true;
    } catch (...) {
        // readChip can throw with its transaction still open. If it was already closed, the member
        // is empty and this call does nothing.
        closeTransaction();
        m_errorText = downloadErrorText();
    }
}

std::vector<uint8_t> FileBufferDlg::DownloadTask::readChip(IKV_MemoryAccessor* accessor)
{
    const IKV_TransactionPtr transaction = createAccessorTransaction(accessor);
    {
        std::lock_guard<std::mutex> guard(m_transactionLock);
        // Stored as a GIT_Ptr because onCancel runs on another thread than this worker and needs a
        // pointer valid in its own apartment.
        m_transaction = kcl::GIT_Ptr<IKV_Transaction>(transaction);
    }
    // A stop that came before the transaction was there: onCancel found nothing to cancel.
    if (isCancelled())
        transaction->Cancel();
    const IKV_ResourcePtr resource(accessor);
    if (!resource)
        _com_issue_error(E_NOINTERFACE);
    check(resource->JoinTransaction(transaction), resource, IID_IKV_Resource);
    SAFEARRAY* answer = nullptr;
    check(accessor->Read(transaction, static_cast<long>(m_address), static_cast<long>(m_size), &answer), accessor,
          IID_IKV_MemoryAccessor);
    const ArrayHolder held(answer);
    // Closed as soon as the read has returned, before the conversion and the saving. A stop that
    // comes later finds no transaction, so the file is still written.
    closeTransaction();
    std::vector<uint8_t> bytes;
    try {
        const AnswerElements elements(answer);
        // The length follows the answer's element count, not m_size.
        bytes.reserve(static_cast<size_t>(elements.count()));
        for (int64_t i = 0; i < elements.count(); ++i)
            bytes.push_back(V_UI1(&elements[static_cast<uint32_t>(i)]));
    } catch (const _com_error&) {
        throw std::runtime_error("Failed to access buffer data.");
    }
    return bytes;
}

// Takes the transaction out and clears the member in one locked step, so that it is closed only
// once and a later onCancel cannot reach it. Close itself is called after the lock is released, so
// a slow call does not block onCancel.
void FileBufferDlg::DownloadTask::closeTransaction()
{
    kcl::GIT_Ptr<IKV_Transaction> open;
    {
        std::lock_guard<std::mutex> guard(m_transactionLock);
        open = m_transaction;
        m_transaction = {};
    }
    if (open.empty())
        return;
    const IKV_TransactionPtr transaction(open.get(), false);
    if (transaction)
        transaction->Close();
}

void FileBufferDlg::DownloadTask::onCancel(bool wasRunning)
{
    // A task still in the queue has not created a transaction yet.
    if (!wasRunning)
        return;
    kcl::GIT_Ptr<IKV_Transaction> running;
    {
        std::lock_guard<std::mutex> guard(m_transactionLock);
        running = m_transaction;
    }
    const IKV_TransactionPtr transaction(running.get(), false);
    if (transaction)
        transaction->Cancel();
}

FileBufferDlg::TaskGroup::TaskGroup(HWND dialog) : kcl::TaskGroup(1, COINIT_APARTMENTTHREADED), m_dialog(dialog) {}

// Stopped here, so that a task still running reports through this group's hook.
FileBufferDlg::TaskGroup::~TaskGroup()
{
    stop();
}

// SendMessage returns only after the dialog has handled the report, which keeps the raw pointer
// valid throughout. The base call has to come second: OnCancel takes an idle group to mean that no
// report is on its way.
void FileBufferDlg::TaskGroup::taskFinished(ztk::auto_ptr<kcl::Task> task)
{
    ::SendMessageA(m_dialog, WM_TASK_FINISHED, reinterpret_cast<WPARAM>(task.get()), 0);
    kcl::TaskGroup::taskFinished(task);
}

} // namespace MemoryPane
