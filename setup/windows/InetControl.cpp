#include "InetControl.h"

#include "UpdateSettings.h"
#include "ui/Loader.h"

InetControl::InetControl(ui::Container& parent) : Control(&parent) {
    visible_ = false; // never shown
}

std::string InetControl::OpenURL(const std::string& url) const {
    return WebTransfer(BuildUpdateSettings().QueryTimeoutMs).OpenURL(url);
}

void InetControl::Register() {
    ui::RegisterControlType("Inet", [](ui::Container& parent) { return std::make_unique<InetControl>(parent); });
}
