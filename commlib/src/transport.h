// Binding a transport library's VARNEL_ functions by name.
#pragma once

#include "session.h"

namespace qelvan {

enum class BindSet {
    Init,          // QELVAN_INIT: the four required, VARNEL_TERMINALREAD, VARNEL_NAME
    Extended,      // QELVAN_INITEX without a phone number
    ExtendedModem, // QELVAN_INITEX with a phone number: also the two modem functions
};

// Looks every function of the set up in s->transportModule and stores what it
// finds. True when every function that the set requires was found; the
// optional VARNEL_TERMINALREAD may stay null.
bool BindTransport(CommSession* s, BindSet set);

} // namespace qelvan
