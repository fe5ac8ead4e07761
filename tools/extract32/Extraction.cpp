#include "Extraction.h"

#include "CabinetIo.h"
#include "EntryName.h"
#include "ErrorStream.h"
#include "TargetFiles.h"
#include "Text.h"

namespace {

struct Extraction {
    std::wstring destination; // full path
    bool overwrite = false;
    ExitCode outcome = ExitCode::Success;
    INT_PTR writing = -1; // the file FDI is filling, if any
    std::wstring writingPath;
    LONGLONG writingSize = 0; // as the cabinet gives it

    void Fail(ExitCode code, const std::wstring& message) {
        outcome = Worse(outcome, code);
        ReportError(message);
    }
};

std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 4];
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 4, buffer, nullptr);
    return n == 0 || n >= MAX_PATH * 4 ? path : std::wstring(buffer, n);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& relative) {
    return folder.ends_with(L'\\') ? folder + relative : folder + L'\\' + relative;
}

std::wstring StoredName(const FDINOTIFICATION& note) {
    return Widen(note.psz1, (note.attribs & _A_NAME_IS_UTF) ? CP_UTF8 : CP_ACP);
}

std::wstring DescribeTargetError(DWORD error) {
    if (error == ERROR_FILE_EXISTS) return L"it exists and /Y was not given";
    if (error == kErrorLinkRefused) return L"it, or a folder on its way, is a link, which is not followed";
    return ErrorText(error);
}

INT_PTR StartFile(Extraction& run, const FDINOTIFICATION& note) {
    std::wstring name = StoredName(note);
    EntryRefusal refusal = CheckEntryName(name);
    if (refusal != EntryRefusal::None) {
        run.Fail(ExitCode::EntryRefused,
                 L"\"" + name + L"\" not extracted: the name " + DescribeRefusal(refusal));
        return 0;
    }
    std::wstring relative = RelativePath(name);
    std::wstring path = JoinPath(run.destination, relative);
    HANDLE file = CreateTarget(run.destination, relative, run.overwrite);
    if (file == INVALID_HANDLE_VALUE) {
        run.Fail(ExitCode::WriteFailed,
                 L"cannot create " + path + L": " + DescribeTargetError(GetLastError()));
        return 0;
    }
    run.writing = cabio::Adopt(file);
    run.writingPath = path;
    run.writingSize = note.cb;
    return run.writing;
}

bool HasSize(HANDLE file, LONGLONG size) {
    LARGE_INTEGER actual{};
    return GetFileSizeEx(file, &actual) && actual.QuadPart == size;
}

// FDI closes a file whose data turned out damaged as if it were complete, then
// fails: a file shorter than the cabinet says goes at once.
INT_PTR EndFile(Extraction& run, const FDINOTIFICATION& note) {
    HANDLE file;
    bool open = cabio::Reclaim(note.hf, file);
    run.writing = -1;
    if (open && !HasSize(file, run.writingSize)) {
        DiscardTarget(file);
        run.Fail(ExitCode::CabinetDamaged, run.writingPath + L" not extracted: its data is damaged");
    } else if (!open || !FinishTarget(file, note.date, note.time, note.attribs)) {
        run.Fail(ExitCode::WriteFailed, L"cannot complete " + run.writingPath);
    }
    return TRUE;
}

FNFDINOTIFY(Notify) {
    Extraction& run = *static_cast<Extraction*>(pfdin->pv);
    switch (fdint) {
    case fdintCOPY_FILE:
        return StartFile(run, *pfdin);
    case fdintCLOSE_FILE_INFO:
        return EndFile(run, *pfdin);
    case fdintNEXT_CABINET:
        run.Fail(ExitCode::CabinetDamaged, L"the cabinet continues in another cabinet, which is not read");
        return -1;
    default: // cabinet information, partial files from an earlier cabinet, enumeration
        return 0;
    }
}

// After an aborted extraction the half-written file goes, so that no truncated
// file passes for an extracted one.
void RemovePartialFile(Extraction& run) {
    if (run.writing == -1) return;
    HANDLE file;
    if (cabio::Reclaim(run.writing, file))
        DiscardTarget(file);
    else
        DeleteFileW(run.writingPath.c_str());
    run.writing = -1;
}

std::wstring DescribeFdiError(int error) {
    switch (error) {
    case FDIERROR_NOT_A_CABINET:
        return L"not a cabinet";
    case FDIERROR_UNKNOWN_CABINET_VERSION:
        return L"unknown cabinet version";
    case FDIERROR_CORRUPT_CABINET:
        return L"corrupt cabinet";
    case FDIERROR_ALLOC_FAIL:
        return L"out of memory";
    case FDIERROR_BAD_COMPR_TYPE:
        return L"unknown compression";
    case FDIERROR_MDI_FAIL:
        return L"compressed data cannot be read";
    case FDIERROR_RESERVE_MISMATCH:
    case FDIERROR_WRONG_CABINET:
        return L"does not belong to this cabinet set";
    default:
        return L"cabinet error " + std::to_wstring(error);
    }
}

void ReportFdiFailure(Extraction& run, const ERF& error, const std::wstring& cabinet) {
    switch (error.erfOper) {
    case FDIERROR_CABINET_NOT_FOUND:
        run.Fail(ExitCode::CabinetMissing, L"cannot open " + cabinet);
        break;
    case FDIERROR_TARGET_FILE:
        run.Fail(ExitCode::WriteFailed,
                 L"cannot write " + run.writingPath + L": " + ErrorText(cabio::LastWriteError()));
        break;
    case FDIERROR_USER_ABORT: // reported where it was decided
        break;
    default:
        run.Fail(ExitCode::CabinetDamaged, cabinet + L" is damaged: " + DescribeFdiError(error.erfOper));
    }
}

// A missing cabinet and a file that is no cabinet are told apart before FDI runs:
// FDI reports both alike.
bool CheckCabinet(Extraction& run, HFDI fdi, const std::wstring& cabinet) {
    INT_PTR file = cabio::Open(const_cast<char*>(cabio::FdiPath(cabinet).c_str()), 0, 0);
    if (file == -1) {
        run.Fail(ExitCode::CabinetMissing, L"cannot open " + cabinet + L": " + ErrorText(GetLastError()));
        return false;
    }
    FDICABINETINFO info{};
    bool isCabinet = FDIIsCabinet(fdi, file, &info);
    cabio::Close(file);
    if (!isCabinet) run.Fail(ExitCode::CabinetDamaged, cabinet + L" is not a cabinet or is damaged");
    return isCabinet;
}

bool PrepareDestination(Extraction& run) {
    if (CreateFolderTree(run.destination)) return true;
    run.Fail(ExitCode::WriteFailed, L"cannot create " + run.destination + L": " + ErrorText(GetLastError()));
    return false;
}

void Copy(Extraction& run, HFDI fdi, ERF& error, const std::wstring& cabinet) {
    size_t nameStart = cabinet.rfind(L'\\') + 1; // 0 for a name without folder
    std::string folder = cabio::FdiPath(cabinet.substr(0, nameStart));
    std::string name = cabio::FdiPath(cabinet.substr(nameStart));
    if (FDICopy(fdi, name.data(), folder.data(), 0, Notify, nullptr, &run)) return;
    ReportFdiFailure(run, error, cabinet);
    RemovePartialFile(run);
}

} // namespace

ExitCode ExtractCabinet(const std::wstring& cabinet, const std::wstring& destination, bool overwrite) {
    Extraction run;
    run.destination = FullPath(destination);
    run.overwrite = overwrite;
    std::wstring cabinetPath = FullPath(cabinet);
    ERF error{};
    HFDI fdi = FDICreate(cabio::Alloc, cabio::Free, cabio::Open, cabio::Read, cabio::Write, cabio::Close,
                         cabio::Seek, cpuUNKNOWN, &error);
    if (!fdi) {
        ReportError(L"cannot start the cabinet decompressor");
        return ExitCode::CabinetDamaged;
    }
    if (CheckCabinet(run, fdi, cabinetPath) && PrepareDestination(run)) Copy(run, fdi, error, cabinetPath);
    FDIDestroy(fdi);
    return run.outcome;
}
