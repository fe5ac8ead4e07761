#include "ShellLink.h"

#include "SetupError.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

// Owns one reference of a COM interface.
template <typename Interface> class ComRef {
  public:
    ComRef() = default;
    ~ComRef() {
        if (pointer_) pointer_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    Interface* operator->() const { return pointer_; }
    Interface* get() const { return pointer_; }
    void** out() { return reinterpret_cast<void**>(&pointer_); }

  private:
    Interface* pointer_ = nullptr;
};

void Check(HRESULT result) {
    if (FAILED(result)) throw SetupError(static_cast<int32_t>(result));
}

std::wstring Wide(const std::string& text) {
    int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), size);
    return wide;
}

struct Link {
    ComRef<IShellLinkA> shellLink;
    ComRef<IPersistFile> file;

    Link() {
        Check(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               shellLink.out()));
        Check(shellLink->QueryInterface(IID_IPersistFile, file.out()));
    }
};

} // namespace

ComApartment::ComApartment() {
    // S_OK and S_FALSE are balanced; after a failure the COM calls that follow
    // fail on their own and say why.
    mustUninitialize_ = SUCCEEDED(CoInitialize(nullptr));
}

ComApartment::~ComApartment() {
    if (mustUninitialize_) CoUninitialize();
}

namespace shelllink {

std::string Contents(const std::string& target, const std::string& workingFolder) {
    ComApartment com;
    Link link;
    Check(link.shellLink->SetPath(target.c_str()));
    Check(link.shellLink->SetWorkingDirectory(workingFolder.c_str()));
    ComRef<IPersistStream> persist;
    Check(link.shellLink->QueryInterface(IID_IPersistStream, persist.out()));
    ComRef<IStream> stream;
    Check(CreateStreamOnHGlobal(nullptr, TRUE, reinterpret_cast<IStream**>(stream.out())));
    Check(persist->Save(stream.get(), TRUE));
    // The memory block may be larger than what was written: the stream's position says.
    ULARGE_INTEGER size{};
    Check(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &size));
    HGLOBAL memory = nullptr;
    Check(GetHGlobalFromStream(stream.get(), &memory));
    const void* bytes = GlobalLock(memory);
    if (!bytes) RaiseLastError();
    std::string contents(static_cast<const char*>(bytes), static_cast<size_t>(size.QuadPart));
    GlobalUnlock(memory);
    return contents;
}

LinkInfo Read(const std::string& linkPath) {
    ComApartment com;
    Link link;
    Check(link.file->Load(Wide(linkPath).c_str(), STGM_READ));
    char target[MAX_PATH * 2] = {};
    char folder[MAX_PATH * 2] = {};
    Check(link.shellLink->GetPath(target, sizeof target, nullptr, SLGP_RAWPATH));
    Check(link.shellLink->GetWorkingDirectory(folder, sizeof folder));
    return {target, folder};
}

} // namespace shelllink
