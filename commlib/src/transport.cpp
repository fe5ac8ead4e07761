#include "transport.h"

namespace qelvan {

namespace {

template <typename Fn>
bool Bind(CommSession* s, const char* name, Fn* slot) {
    *slot = reinterpret_cast<Fn>(os::LibraryFunction(s->transportModule, name));
    return *slot != nullptr;
}

} // namespace

bool BindTransport(CommSession* s, BindSet set) {
    // Every entry is looked up, so the record shows all that the library has.
    bool ok = Bind(s, "VARNEL_INIT", &s->transportInit);
    ok &= Bind(s, "VARNEL_CLOSE", &s->transportClose);
    ok &= Bind(s, "VARNEL_SEND", &s->transportSend);
    ok &= Bind(s, "VARNEL_READ", &s->transportRead);
    Bind(s, "VARNEL_TERMINALREAD", &s->transportTerminalRead); // optional
    if (set == BindSet::Init) ok &= Bind(s, "VARNEL_NAME", &s->transportName);
    if (set == BindSet::ExtendedModem) {
        ok &= Bind(s, "VARNEL_SENDTOMODEM", &s->transportSendToModem);
        ok &= Bind(s, "VARNEL_READFROMMODEM", &s->transportReadFromModem);
    }
    return ok;
}

} // namespace qelvan
