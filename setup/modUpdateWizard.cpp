// Wizard page 5: the update step's sequence of texts, bar, yields and pauses over the
// pieces of modUpdate.
#include "modUpdate.h"

#include "modLanguage.h"
#include "platform/SetupError.h"
#include "ui/App.h"
#include "ui/Error.h"
#include "windows/frmMain.h"

namespace modUpdate {

namespace {

using modLanguage::GetText;

void ShowTexts(const char* section, const std::string& info) {
    frmMainForm& m = frmMain();
    m.lblSeccion5.SetCaption(GetText(section));
    m.lblUpdateInfo.SetCaption(info);
}

void YieldAndPause(unsigned long ms) {
    ui::DoEvents();
    Pause(ms);
}

void DownloadNewer(const std::array<bool, 3>& newer) {
    frmMainForm& m = frmMain();
    ShowTexts("update_download", GetText("update_downloadfile"));
    m.barUpdate.Start(true);
    m.imgUpdate.SetVisible(true);
    m.lblUpdateInfo.SetVisible(true);
    m.barUpdate.SetVisible(true);
    YieldAndPause(2000);
    for (size_t i = 0; i < Cabinets.size(); ++i) {
        if (newer[i]) DownloadCabinet(modDeclarate::SetupConfig.*Cabinets[i].RemoteName, Cabinets[i].File);
        ui::DoEvents();
    }
    m.lblUpdateInfo.SetCaption("");
    m.lblSeccion5.SetCaption(GetText("update_download_complete"));
    m.barUpdate.Start(false);
    YieldAndPause(20000);
    YieldAndPause(2000);
}

// Asks the servers, then downloads what is newer.
void AskAndDownload() {
    frmMainForm& m = frmMain();
    ShowTexts("update_search", "");
    m.lblTooltip.SetCaption(GetText("tooltip_wait"));
    const std::optional<std::string> reply =
        AskUpdateServers(UpdateQueryUrls(BuildUpdateSettings(), modDeclarate::SetupConfig.ProductName),
                         [&m](const std::string& url) { return m.WebTransfer.OpenURL(url); });
    if (!reply) {
        m.lblSeccion5.SetCaption(GetText("update_noconnection"));
        YieldAndPause(2000);
        return;
    }
    const std::array<bool, 3> newer = NewerCabinets(modDeclarate::SetupConfig, ReplyStamps(*reply));
    if (newer[0] || newer[1] || newer[2]) return DownloadNewer(newer);
    m.lblSeccion5.SetCaption(GetText("update_nodownload"));
    YieldAndPause(2000);
    YieldAndPause(2000);
}

} // namespace

// Any failure of the step's own work (an OpenURL that cannot query, a stamp that does not
// convert) ends it silently where it stands; page 6 follows in every case.
void CheckForUpdates() {
    frmMainForm& m = frmMain();
    try {
        ShowTexts("section_6", "");
        m.lblTooltip.SetCaption(GetText("tooltip_wait"));
        WriteCabinetResources();
        if (m.chkUpdate.Checked()) AskAndDownload();
    } catch (const SetupError&) {
    } catch (const ui::Error&) {
    }
    m.DibujarSeccion(modDeclarate::page::kInstallation);
}

} // namespace modUpdate
