// The update step in the real wizard, each case a run of its own: Next on page 2 with the
// real mouse, the test server as update servers 1-3 (/update1 to /update3) and download
// servers 1-2 (/download1, /download2). Each case checks the pages shown, page 5's texts,
// bar and pictures as the step leaves them (and as it shows the bar, when it downloads),
// what the server was asked in which order, and the cabinet folder at the moment page 6 is
// shown, before the installation step takes the cabinets (PageObserver). The installation
// step runs to page 7 in every case, so each run has a Wine prefix of its own (CMakeLists.txt).
#include "../windows/WizardFixture.h"
#include "PageObserver.h"
#include "TestServer.h"
#include "UpdateTestSupport.h"
#include "platform/FileSystem.h"
#include "platform/Win32Handles.h"
#include "ui/Loader.h"

#include <array>
#include <cstdio>
#include <functional>

namespace {

using modDeclarate::SetupConfig;
using Requests = std::vector<std::string>;

// Long enough for the installation step that follows on a slow machine.
constexpr int kWizardRunMs = 180000;

const std::string kNewer = "20240101000000";
const std::string kOlder = "20100101000000";

std::string Text(const char* key) {
    return wizardtest::TableText("EN", key);
}

// Cabinet n (1-3): its file, its built-in resource, the description's stamp and name.
struct Cabinet {
    const char* file;
    const char* resource;
    double SetupConfigRecord::*stamp;
    std::string SetupConfigRecord::*name;
};
const std::array<Cabinet, 3> kCabinets{{
    {"101.cab", "LIBRERIAS_QV", &SetupConfigRecord::VersionCab1, &SetupConfigRecord::NameCab1},
    {"102.cab", "LIBRERIAS", &SetupConfigRecord::VersionCab2, &SetupConfigRecord::NameCab2},
    {"103.cab", "PROGRAMA", &SetupConfigRecord::VersionCab3, &SetupConfigRecord::NameCab3},
}};

// The installed stamp of cabinet n as the 14 digits a server sends.
std::string Installed(int n) {
    char digits[32];
    snprintf(digits, sizeof digits, "%.0f", SetupConfig.*kCabinets[size_t(n - 1)].stamp);
    return digits;
}

// The query to update server n and the download of cabinet c from download server n, as the
// server logs them (WinINet sends the product's blank escaped).
std::string Query(int n) {
    const char* paths[] = {"/update1/serial/check_update.php?p=", "/update2/check_update.php?p=",
                           "/update3/serial/check_update.php?p="};
    return std::string(paths[n - 1]) + "Custovel%20.NET";
}
std::string Download(int n, int c) {
    return "/download" + std::to_string(n) + "/downloads/cabs/" + SetupConfig.*kCabinets[size_t(c - 1)].name;
}
std::string Get(const std::string& path) {
    return "GET " + path;
}

// Each file of the cabinet folder, byte for byte: the program's own resource, the signed
// test cabinet the download servers serve, or something else.
std::vector<std::string> Describe(const std::map<std::string, std::string>& files) {
    std::vector<std::string> described;
    for (const auto& [name, bytes] : files) {
        std::string what = " other, " + std::to_string(bytes.size()) + " bytes";
        for (const Cabinet& c : kCabinets)
            if (name == c.file && bytes == ui::ReadTextResource(c.resource, "ARCHIVOS")) what = " built-in";
        if (bytes == TestCabinet("newer-publisher.cab")) what = " downloaded";
        described.push_back(name + what);
    }
    return described;
}
std::vector<std::string> Cabinets(std::array<bool, 3> downloaded) {
    std::vector<std::string> described;
    for (size_t i = 0; i < kCabinets.size(); ++i)
        described.push_back(kCabinets[i].file + std::string(downloaded[i] ? " downloaded" : " built-in"));
    return described;
}
const std::vector<std::string> kBuiltIn = Cabinets({false, false, false});

// Page 5 as the step leaves it, by the text it ends on.
PageState LeftOn(const char* key) {
    return {Text(key), "", Text("tooltip_wait"), true, false, false, false};
}
// While it downloads, from the moment the bar is shown, and after.
PageState Downloading() {
    return {
        Text("update_download"), Text("update_downloadfile"), Text("tooltip_wait"), true, true, true, true};
}
PageState DownloadsDone() {
    return {Text("update_download_complete"), "", Text("tooltip_wait"), true, true, true, false};
}

struct Outcome {
    PageState page;               // when page 6 is shown
    std::optional<PageState> bar; // when the bar is shown; none if it never is
    std::vector<std::string> cabinets;
    Requests requests;
};

class UpdatePage : public wizardtest::Wizard {
  protected:
    void SetUp() override {
        Wizard::SetUp();
        observer.emplace();
    }

    // The three update servers and both download servers on `server`.
    void PointAt(const TestServer& server) {
        settings.UpdateServers = {server.Address("/update1"), server.Address("/update2"),
                                  server.Address("/update3")};
        settings.DownloadServers = {server.Address("/download1"), server.Address("/download2")};
    }

    // From page 0 to page 2 with Next, unticking the update box on page 1 unless `ticked`,
    // then Next on page 2; returns on page 7, after the update and installation steps.
    void RunWizard(bool ticked = true) {
        uitest::RunAsUser([&] {
            GoToPage(1);
            if (!ticked) ClickUntil(main->chkUpdate, [&] { return !main->chkUpdate.Checked(); });
            GoToPage(2);
            Click(main->cmdSiguiente);
            EXPECT_TRUE(uitest::WaitOnUi([] { return modDeclarate::CurrentSection == 7; }, kWizardRunMs));
        });
    }

    // Every outcome hands over to page 6 from the step, and the installation follows.
    void Expect(const Outcome& expected, const TestServer& server) {
        EXPECT_EQ(observer->pagesShown, (std::vector<int16_t>{1, 2, 5, 6, 7}));
        EXPECT_EQ(observer->sectionAtPage6, 5);
        EXPECT_EQ(observer->atPage6, expected.page);
        EXPECT_EQ(observer->atBarShown, expected.bar);
        EXPECT_EQ(Describe(observer->cabinetsAtPage6), expected.cabinets);
        EXPECT_EQ(server.Requests(), expected.requests);
    }

    UpdateSettings& settings = BuildUpdateSettings();
    std::optional<PageObserver> observer;
};

// Replies that say every cabinet is newer, for servers that must not be asked.
std::map<std::string, Answer> AllNewerEverywhere() {
    std::map<std::string, Answer> script;
    for (int n = 1; n <= 3; ++n) {
        script[Query(n)] = Answer::Body(kNewer + kNewer + kNewer);
        script[Download(1, n)] = Answer::Body(TestCabinet("newer-publisher.cab"));
    }
    return script;
}

TEST_F(UpdatePage, UntickedBoxWritesTheBuiltInCabinetsAndAsksNoServer) {
    TestServer server(AllNewerEverywhere());
    PointAt(server);
    RunWizard(false);
    EXPECT_FALSE(main->chkUpdate.Checked());
    Expect({LeftOn("section_6"), std::nullopt, kBuiltIn, {}}, server);
}

TEST_F(UpdatePage, AQueryErrorAtServerOneEndsTheStepOnTheSearchText) {
    TestServer server(AllNewerEverywhere());
    PointAt(server);
    settings.UpdateServers[0] = "update server one"; // no URL: OpenURL cannot query it
    RunWizard();
    Expect({LeftOn("update_search"), std::nullopt, kBuiltIn, {}}, server);
}

TEST_F(UpdatePage, EqualStampsAfterAnEmptyReplyNeedNoDownload) {
    TestServer server({{Query(1), Answer::Body("")},
                       {Query(2), Answer::Body(Installed(1) + Installed(2) + Installed(3))},
                       {Query(3), Answer::Body(kNewer + kNewer + kNewer)},
                       {Download(1, 1), Answer::Body(TestCabinet("newer-publisher.cab"))}});
    PointAt(server);
    RunWizard();
    Expect({LeftOn("update_nodownload"), std::nullopt, kBuiltIn, {Get(Query(1)), Get(Query(2))}}, server);
}

TEST_F(UpdatePage, AReplyShorterThan15CharactersEndsTheStepOnTheSearchText) {
    // Cabinet 1 would be newer, but the second stamp is empty and does not convert.
    TestServer server({{Query(1), Answer::Body(kNewer)},
                       {Download(1, 1), Answer::Body(TestCabinet("newer-publisher.cab"))}});
    PointAt(server);
    RunWizard();
    Expect({LeftOn("update_search"), std::nullopt, kBuiltIn, {Get(Query(1))}}, server);
}

// A cabinet changed on disk after the step wrote it, even into one the trusted publisher
// signed, is not installed.
TEST_F(UpdatePage, ACabinetChangedBeforeTheInstallationIsNotInstalled) {
    TestServer server(AllNewerEverywhere());
    PointAt(server);
    observer->onPage6 = [] {
        WriteBytes(CabinetFolderPath() + "\\103.cab", TestCabinet("newer-publisher.cab"));
    };
    RunWizard(false);
    Expect({LeftOn("section_6"), std::nullopt, kBuiltIn, {}}, server);
    const std::string installation = main->txtPath.Text();
    EXPECT_FALSE(fso::FileExists(installation + "Update.txt"));
    EXPECT_FALSE(fso::FileExists(installation + "HorvaneLite.exe"));
}

// Cases go by their names in CTest (gtest_discover_tests takes the printed parameter).
template <class Case> void PrintCase(const Case& c, std::ostream* out) {
    *out << c.name;
}

// ---- No server gives a valid reply: the same wrong answer from each.

struct NoReplyCase {
    const char* name;
    std::optional<std::array<Answer, 3>> answers; // none: every server refuses connections
};

void PrintTo(const NoReplyCase& c, std::ostream* out) {
    PrintCase(c, out);
}

class UpdatePageNoValidReply : public UpdatePage, public ::testing::WithParamInterface<NoReplyCase> {};

TEST_P(UpdatePageNoValidReply, ShowsNoConnectionAndDownloadsNothing) {
    const NoReplyCase& c = GetParam();
    std::map<std::string, Answer> script;
    if (c.answers)
        for (int n = 1; n <= 3; ++n)
            script[Query(n)] = (*c.answers)[size_t(n - 1)];
    TestServer server(script);
    PointAt(server);
    if (!c.answers)
        settings.UpdateServers = {server.RefusingAddress("/update1"), server.RefusingAddress("/update2"),
                                  server.RefusingAddress("/update3")};
    settings.QueryTimeoutMs = 3000; // what a silent server costs, three times
    RunWizard();
    const Requests asked = c.answers ? Requests{Get(Query(1)), Get(Query(2)), Get(Query(3))} : Requests{};
    Expect({LeftOn("update_noconnection"), std::nullopt, kBuiltIn, asked}, server);
}

const std::string kStampsWithBlanks = "20240101000000 20240101000000 20240101000000";
const NoReplyCase kNoReplyCases[] = {
    {"Empty", std::array<Answer, 3>{Answer::Body(""), Answer::Body(""), Answer::Body("")}},
    {"NotNumeric", std::array<Answer, 3>{Answer::Body(kStampsWithBlanks), Answer::Body("-" + kNewer),
                                         Answer::Body("<html>" + kNewer + "</html>")}},
    {"ErrorStatus",
     std::array<Answer, 3>{Answer::Body(kNewer + kNewer + kNewer, 404),
                           Answer::Body(kNewer + kNewer + kNewer, 500), Answer::ErrorPage(503)}},
    {"RefusingConnections", std::nullopt},
    {"SilentPastTheTimeOut", std::array<Answer, 3>{Answer::Silent(), Answer::Silent(), Answer::Silent()}},
};
INSTANTIATE_TEST_SUITE_P(Servers, UpdatePageNoValidReply, ::testing::ValuesIn(kNoReplyCases));

// ---- A valid reply with newer cabinets: what is downloaded, from where, and what is kept.

// What a download server answers for every cabinet.
enum class Serves { Trusted, Unsigned, OtherPublisher, SelfSigned, OneByteChanged, ErrorPage, Refuses };

std::optional<Answer> AnswerOf(Serves s) {
    switch (s) {
    case Serves::Trusted:
        return Answer::Body(TestCabinet("newer-publisher.cab"));
    case Serves::Unsigned:
        return Answer::Body(TestCabinet("newer.cab"));
    case Serves::OtherPublisher:
        return Answer::Body(TestCabinet("newer-other.cab"));
    case Serves::SelfSigned:
        return Answer::Body(TestCabinet("newer-self.cab"));
    case Serves::OneByteChanged:
        return Answer::Body(WithContentByteChanged(TestCabinet("newer-publisher.cab")));
    case Serves::ErrorPage:
        return Answer::ErrorPage(404);
    case Serves::Refuses:
        break;
    }
    return std::nullopt;
}

struct DownloadCase {
    const char* name;
    std::function<std::string()> reply; // update server 1's
    Serves serverOne, serverTwo;
    std::vector<std::pair<int, int>> downloads; // download server and cabinet, in the order asked
    std::array<bool, 3> replaced;
};

void PrintTo(const DownloadCase& c, std::ostream* out) {
    PrintCase(c, out);
}

class UpdatePageDownload : public UpdatePage, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(UpdatePageDownload, KeepsOnlyVerifiedDownloads) {
    const DownloadCase& c = GetParam();
    std::map<std::string, Answer> script{{Query(1), Answer::Body(c.reply())}};
    const Serves serves[] = {c.serverOne, c.serverTwo};
    for (int n = 1; n <= 2; ++n)
        for (int cabinet = 1; cabinet <= 3; ++cabinet)
            if (std::optional<Answer> a = AnswerOf(serves[n - 1])) script[Download(n, cabinet)] = *a;
    TestServer server(script);
    PointAt(server);
    for (int n = 1; n <= 2; ++n)
        if (serves[n - 1] == Serves::Refuses)
            settings.DownloadServers[size_t(n - 1)] = server.RefusingAddress("/download" + std::to_string(n));
    RunWizard();
    Requests asked{Get(Query(1))};
    for (const auto& [n, cabinet] : c.downloads)
        asked.push_back(Get(Download(n, cabinet)));
    Expect({DownloadsDone(), Downloading(), Cabinets(c.replaced), asked}, server);
    // The installation extracted the application from what the step left: the test
    // cabinet holds Update.txt and no program.
    const std::string installation = main->txtPath.Text();
    EXPECT_EQ(fso::FileExists(installation + "Update.txt"), c.replaced[2]);
    EXPECT_EQ(fso::FileExists(installation + "HorvaneLite.exe"), !c.replaced[2]);
}

std::string OnlySecondNewer() {
    return kOlder + kNewer + Installed(3);
}
const DownloadCase kDownloadCases[] = {
    {"OnlyTheSecondNewer", OnlySecondNewer, Serves::Trusted, Serves::Trusted, {{1, 2}}, {false, true, false}},
    {"AllThreeNewer",
     [] { return kNewer + kNewer + kNewer; },
     Serves::Trusted,
     Serves::Trusted,
     {{1, 1}, {1, 2}, {1, 3}},
     {true, true, true}},
    // Cabinet 3's stamp is the last 14 characters, not characters 29 to 42.
    {"LongerThan42Characters",
     [] { return Installed(1) + Installed(2) + Installed(3) + kNewer; },
     Serves::Trusted,
     Serves::Trusted,
     {{1, 3}},
     {false, false, true}},
    {"ServerOneRefusingServerTwoServing",
     OnlySecondNewer,
     Serves::Refuses,
     Serves::Trusted,
     {{2, 2}},
     {false, true, false}},
    {"BothServersRefusing", OnlySecondNewer, Serves::Refuses, Serves::Refuses, {}, {false, false, false}},
    // A cabinet without the trusted publisher's valid signature is deleted. Server 1's
    // download succeeded, so server 2, which would serve a good one, is not asked.
    {"Unsigned", OnlySecondNewer, Serves::Unsigned, Serves::Trusted, {{1, 2}}, {false, false, false}},
    {"OtherPublisher",
     OnlySecondNewer,
     Serves::OtherPublisher,
     Serves::Trusted,
     {{1, 2}},
     {false, false, false}},
    {"SelfSigned", OnlySecondNewer, Serves::SelfSigned, Serves::Trusted, {{1, 2}}, {false, false, false}},
    {"OneByteChanged",
     OnlySecondNewer,
     Serves::OneByteChanged,
     Serves::Trusted,
     {{1, 2}},
     {false, false, false}},
    // The platform saves a 404 page as a successful download.
    {"HtmlErrorPage", OnlySecondNewer, Serves::ErrorPage, Serves::Trusted, {{1, 2}}, {false, false, false}},
};
INSTANTIATE_TEST_SUITE_P(Cabinets, UpdatePageDownload, ::testing::ValuesIn(kDownloadCases));

} // namespace
