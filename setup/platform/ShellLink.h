// Shell links (".lnk" files) through the shell's IShellLinkA, IPersistStream and IPersistFile, and
// the COM apartment they need. Failures throw SetupError with the HRESULT.
#pragma once

#include <windows.h>

#include <string>

// COM for the calling thread while it lives. A thread that has COM already keeps
// it as it is: a second initialisation in the same apartment is balanced, one in
// the other apartment (RPC_E_CHANGED_MODE) leaves the existing one in place.
// Never throws: when COM cannot be had, the COM calls that follow fail.
class ComApartment {
  public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    bool mustUninitialize_ = false;
};

namespace shelllink {

// The bytes of a link file that starts `target` in `workingFolder`, for the caller to
// write where and how it must. Everything else (arguments, description, icon, hot key,
// window style) keeps the shell's defaults.
std::string Contents(const std::string& target, const std::string& workingFolder);

struct LinkInfo {
    std::string target;
    std::string workingFolder;
};

// The target and working folder stored in the link at `linkPath`, as stored.
LinkInfo Read(const std::string& linkPath);

} // namespace shelllink
