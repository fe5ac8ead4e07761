// The wizard's query object for the update step (definition type "Inet"): a control with
// no window that asks a server over HTTP with this build's query time-out.
#pragma once

#include "platform/WebTransfer.h"
#include "ui/Control.h"

#include <string>

class InetControl : public ui::Control {
  public:
    explicit InetControl(ui::Container& parent);

    // The body of a 2xx answer; "" for no answer, a late one or another status. Throws
    // SetupError only when the query cannot be made (see WebTransfer::OpenURL).
    std::string OpenURL(const std::string& url) const;

    // Makes the type known to the window definitions; harmless when repeated.
    static void Register();
};
