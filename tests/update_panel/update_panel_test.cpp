// The update panel: what it shows, logs and leaves in the catalogue for each answer
// of the report server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sqlite/connection.h"
#include "panel_fixture.h"
#include "platform/fakes/fake_http_client.h"

namespace zenvor::testing {
namespace {

// The date "yeni" differs from the "eski" the old catalogue carries, so this document always calls
// for a replacement. Fields are split by "|": the first is the test number, the last two the
// branch and the answers. The first line ends in blanks and a line break on purpose; "ABCDE  \n"
// has to be stored as "ABCDE".
const std::string kNewDocument = Document(
    "yeni", {"5|10|Test 1|Yeni Ünite|Yeni Kitap|Tarih|ABCDE  \n", "6|10|Test 2|Yeni Ünite|Yeni Kitap|Tarih|EDCBA"});

// Walks the tree depth first, the widget itself before its children, without looking at whether a
// panel is shown. The pointers are borrowed from the tree and last only as long as its widgets do.
std::vector<const Button*> ButtonsOf(const Widget& widget) {
    std::vector<const Button*> found;
    if (const auto* button = dynamic_cast<const Button*>(&widget)) found.push_back(button);
    for (const auto& child : widget.children()) {
        const auto below = ButtonsOf(*child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// Each test calls Open itself rather than the fixture, so that it can first set the network state,
// alter the working copy or pass no client at all. Replies are queued with reply(), or held back
// with holdCalls and given later by releaseWith().
class UpdatePanel : public PanelFixture {
protected:
    FakeHttpClient http;
};

TEST_F(UpdatePanel, StartsIdleAndAsksNothing) {
    Open(&http);
    EXPECT_FALSE(panel().busy());
    EXPECT_TRUE(http.requests.empty());
    EXPECT_EQ(Status(), "");
    // While this flag is false, openGuncelleOneTime may still start an update.
    EXPECT_FALSE(mydata().guncellendi);
}

TEST_F(UpdatePanel, WhileWaitingShowsTheBusyIndicatorAndTheWaitingText) {
    Open(&http);
    // Holding the call keeps the routine at its wait, so the busy state can be looked at across
    // several frames.
    http.holdCalls = true;
    scene().press("clickGuncelle");
    host.runner().frames(3);

    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.lastRequest().method, HttpRequest::Method::Get);
    EXPECT_EQ(http.lastRequest().url, "http://rapor.test/vantrel/optik.php");
    EXPECT_TRUE(http.lastRequest().parts.empty());
    EXPECT_TRUE(panel().busy());
    EXPECT_EQ(Status(), "Uygulama güncelleniyor... Lütfen bekleyiniz.");

    // The stored date is the shortest way to let the waiting routine finish; Settle then steps it
    // to its end.
    http.releaseWith(FakeHttpClient::ok(Document("eski", {})));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(panel().busy());
}

// Any error the client reports fails the request, whatever the body says.
struct RequestErrorCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    HttpResponse reply;
    // What the device's own connection check answers. It is set apart from the reply because a
    // server can be down while the device is online.
    bool reachable;
    // The text the connection check leaves in internetConnection, separate from the status line,
    // which is the same in all cases.
    const char* connectionText;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const RequestErrorCase& c, std::ostream* os) { *os << c.name; }

class RequestErrors : public UpdatePanel, public ::testing::WithParamInterface<RequestErrorCase> {};

TEST_P(RequestErrors, ShowTheConnectionProblemAndLeaveTheCatalogue) {
    const RequestErrorCase& c = GetParam();
    network.reachable = c.reachable;
    Open(&http);
    // The layout opens on the home panel. Swapping the two panels first makes it visible whether
    // the update goes back to the home panel, which it must not do after an error.
    panel().menuGuncelle->show();
    panel().menuAnasayfa->hide();
    http.reply(c.reply);
    scene().press("clickGuncelle");
    ASSERT_TRUE(Settle());

    EXPECT_EQ(Status(), "Bağlantı sorunu internet bağlantınzı kontrol ediniz.");
    EXPECT_EQ(panel().internetConnection->text, c.connectionText);
    // One failed request leads to exactly one connection check.
    EXPECT_EQ(network.checks, 1);
    EXPECT_TRUE(host.log.contains("ERROR: " + c.reply.error));
    EXPECT_FALSE(panel().busy());
    // A failed request still counts as this run's update, unlike an unreadable document, which
    // leaves the flag false.
    EXPECT_TRUE(mydata().guncellendi);
    EXPECT_TRUE(panel().menuGuncelle->shown());
    EXPECT_FALSE(panel().menuAnasayfa->shown());
    // Checked beside the contents, so that deleting and rewriting the same rows would not pass.
    EXPECT_TRUE(StatementsStartingWith("DELETE").empty());
    ExpectOldCatalogue();
}

// HttpErrorWithADocument carries a well-formed document with a new date and no tests. Were its
// body used despite the status 500, the catalogue would be emptied.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestErrors,
    ::testing::Values(
        RequestErrorCase{"NoConnection", FakeHttpClient::transportError("Could not resolve host"), false,
                         "İnternet bağlantınız yok! Lütfen internet bağlantınızı kontrol ediniz."},
        RequestErrorCase{"ServerDown", FakeHttpClient::transportError("Connection refused"), true,
                         "İnternet bağlantınız var."},
        RequestErrorCase{"HttpErrorWithADocument", FakeHttpClient::httpError(500, Document("yeni", {})), true,
                         "İnternet bağlantınız var."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdatePanel, WithoutAnHttpClientEveryUpdateIsARequestError) {
    Open(nullptr);
    scene().press("clickGuncelle");
    // No Settle is needed: without a client the update ends within the press.
    EXPECT_EQ(Status(), "Bağlantı sorunu internet bağlantınzı kontrol ediniz.");
    EXPECT_TRUE(host.log.contains(std::string("ERROR: ") + kNoNetworkError));
    EXPECT_FALSE(panel().busy());
    ExpectOldCatalogue();
}

TEST_F(UpdatePanel, TheStoredDateKeepsTheCatalogueAndOpensTheHomePanel) {
    Open(&http);
    panel().menuGuncelle->show();
    panel().menuAnasayfa->hide();
    http.reply(FakeHttpClient::ok(Document("eski", {})));
    scene().press("clickGuncelle");
    ASSERT_TRUE(Settle());

    EXPECT_EQ(Status(), "Uygulama güncel.");
    // The panel takes over the document's date even when it matches the stored one.
    EXPECT_EQ(panel().date, "eski");
    EXPECT_TRUE(panel().menuAnasayfa->shown());
    EXPECT_FALSE(panel().menuGuncelle->shown());
    EXPECT_FALSE(panel().busy());
    EXPECT_TRUE(mydata().guncellendi);
    EXPECT_TRUE(host.log.contains("Guncel:True"));
    // An equal date must end the update before the catalogue is written to.
    EXPECT_TRUE(StatementsStartingWith("DELETE").empty());
    ExpectOldCatalogue();
}

TEST_F(UpdatePanel, ANewDateReplacesTheCatalogue) {
    Open(&http);
    panel().menuGuncelle->show();
    panel().menuAnasayfa->hide();
    http.reply(FakeHttpClient::ok(kNewDocument));
    scene().press("clickGuncelle");
    ASSERT_TRUE(Settle());

    EXPECT_EQ(Status(), "Uygulama güncellendi.");
    EXPECT_EQ(panel().date, "yeni");
    EXPECT_TRUE(panel().menuAnasayfa->shown());
    EXPECT_FALSE(panel().menuGuncelle->shown());
    EXPECT_FALSE(panel().busy());
    EXPECT_TRUE(mydata().guncellendi);
    // Only the beginnings are compared, since the measured times differ from run to run.
    for (const char* line : {"Loaded following XML <?xml", "Guncel:False", "Time : ", "db Time : "})
        EXPECT_TRUE(host.log.contains(line)) << line;

    auto check = Manager();
    EXPECT_TRUE(check.Guncelmi("yeni"));
    // The old unit is gone, so the new tests replace the old ones and are not merged with them.
    EXPECT_TRUE(check.TestleriGetir("Eski Ünite", "Eski Kitap").empty());
    const auto tests = check.TestleriGetir("Yeni Ünite", "Yeni Kitap");
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(tests[0].test_no, "5");
    // The two blanks and the line break after the answers in the document are not stored.
    EXPECT_EQ(tests[0].cevaplar, "ABCDE");
    EXPECT_EQ(tests[1].test_adi, "Test 2");
    EXPECT_EQ(tests[1].brans, "Tarih");
}

// An empty test list is a valid catalogue, not an error: the old tests go and the new date is
// stored.
TEST_F(UpdatePanel, ANewDateWithoutTestsEmptiesTheCatalogue) {
    Open(&http);
    http.reply(FakeHttpClient::ok(Document("yeni", {})));
    scene().press("clickGuncelle");
    ASSERT_TRUE(Settle());

    EXPECT_EQ(Status(), "Uygulama güncellendi.");
    auto check = Manager();
    EXPECT_TRUE(check.Guncelmi("yeni"));
    EXPECT_TRUE(check.siniflariGetir().empty());
}

// A document that cannot be used ends the update with the error text and the busy
// indicator off, and nothing is deleted.
struct BadDocumentCase {
    const char* name;
    // Delivered as a successful answer, so the failure comes from reading the document and not
    // from the request.
    std::string body;
};

void PrintTo(const BadDocumentCase& c, std::ostream* os) { *os << c.name; }

class BadDocuments : public UpdatePanel, public ::testing::WithParamInterface<BadDocumentCase> {};

TEST_P(BadDocuments, ShowTheErrorTextAndLeaveTheCatalogue) {
    Open(&http);
    panel().menuGuncelle->show();
    panel().menuAnasayfa->hide();
    http.reply(FakeHttpClient::ok(GetParam().body));
    scene().press("clickGuncelle");
    ASSERT_TRUE(Settle());

    EXPECT_EQ(Status(), "Hata oluştu!");
    EXPECT_FALSE(panel().busy());
    // The flag stays false so that openGuncelleOneTime can try again in the same run.
    EXPECT_FALSE(mydata().guncellendi) << "the update ended before it counted";
    // Stays empty even for NoData and ShortTestLine, whose bodies do contain the date "yeni": the
    // date is taken over only from a document that was read as a whole.
    EXPECT_EQ(panel().date, "");
    EXPECT_TRUE(panel().menuGuncelle->shown());
    EXPECT_TRUE(StatementsStartingWith("DELETE").empty());
    ExpectOldCatalogue();
}

// Each body breaks one requirement. NoData has the root veri in place of data, NoTarih has a
// complete test line but no date, and ShortTestLine has six fields where a usable line has seven.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDocuments,
    ::testing::Values(BadDocumentCase{"NotXml", "<html><body>Bakım çalışması"},
                      BadDocumentCase{"Empty", ""},
                      BadDocumentCase{"NoData", "<?xml version=\"1.0\"?><veri><tarih>yeni</tarih></veri>"},
                      BadDocumentCase{"NoTarih", "<data><testler><test>5|10|a|b|c|d|ABCDE</test></testler></data>"},
                      BadDocumentCase{"ShortTestLine", Document("yeni", {"5|10|Test 1|Yeni Ünite|Yeni Kitap|ABCDE"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdatePanel, ARefusedReplacementShowsTheErrorAndKeepsTheOldCatalogue) {
    {
        // The working copy refuses every new test, so the replacement cannot commit.
        auto prepare = Manager();
        // The result is not needed; the call makes the manager use the database before the working
        // copy is opened directly below.
        prepare.Guncelmi("eski");
        sqlite::Connection copy(working(), sqlite::Connection::Mode::ReadWrite);
        // The trigger stops inserts but not deletes, so the failure comes after the old tests have
        // been deleted inside the transaction.
        copy.execute("CREATE TRIGGER refuse BEFORE INSERT ON testler BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }
    Open(&http);
    panel().menuGuncelle->show();
    panel().menuAnasayfa->hide();
    http.reply(FakeHttpClient::ok(kNewDocument));
    scene().press("clickGuncelle");
    ASSERT_TRUE(Settle());

    EXPECT_EQ(Status(), "Hata oluştu!");
    // Unlike with an unreadable document, the date is already set here, because reading succeeded
    // and only the storing failed.
    EXPECT_EQ(panel().date, "yeni");
    EXPECT_FALSE(panel().busy());
    EXPECT_TRUE(panel().menuGuncelle->shown());
    // The deletion did run, so finding the old catalogue below shows that it was rolled back.
    EXPECT_FALSE(StatementsStartingWith("DELETE").empty());
    ExpectOldCatalogue();
}

TEST_F(UpdatePanel, TwoPressesUpdateOnceAndTheLaterFindsTheDateStored) {
    Open(&http);
    http.reply(FakeHttpClient::ok(kNewDocument));
    http.reply(FakeHttpClient::ok(kNewDocument));
    scene().press("clickGuncelle");
    scene().press("clickGuncelle");
    // Both requests leave during the presses, before a frame is stepped; a running update does not
    // block clickGuncelle.
    EXPECT_EQ(http.requests.size(), 2u);
    ASSERT_TRUE(Settle());

    // The first update stores "yeni", so the second one compares equal, deletes nothing and writes
    // the last status.
    EXPECT_EQ(Status(), "Uygulama güncel.");
    EXPECT_EQ(StatementsStartingWith("DELETE").size(), 1u);
    EXPECT_TRUE(host.log.contains("Guncel:True"));
    EXPECT_EQ(Manager().TestleriGetir("Yeni Ünite", "Yeni Kitap").size(), 2u);
    EXPECT_FALSE(panel().busy());
}

TEST_F(UpdatePanel, OpenGuncelleOneTimeStartsOnlyTheFirstUpdateOfTheRun) {
    Open(&http);
    http.holdCalls = true;
    scene().press("openGuncelleOneTime");
    // Marked as soon as it starts, before the server answers.
    EXPECT_TRUE(mydata().guncellendi);
    // Pressed while the first request is still held: the flag alone stops it, not the end of the
    // first update.
    scene().press("openGuncelleOneTime");
    http.releaseWith(FakeHttpClient::ok(kNewDocument));
    ASSERT_TRUE(Settle());
    scene().press("openGuncelleOneTime");

    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(Status(), "Uygulama güncellendi.");
}

TEST_F(UpdatePanel, AnUnreadableDocumentLetsTheOnceARunUpdateTryAgain) {
    Open(&http);
    // Replies are handed out in the order they are queued, so the first update gets the unreadable
    // page and the second the document.
    http.reply(FakeHttpClient::ok("<html><body>Bakım çalışması"));
    http.reply(FakeHttpClient::ok(kNewDocument));
    // The home screen's own first update starts through clickGuncelle.
    scene().press("clickGuncelle");
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Status(), "Hata oluştu!");
    EXPECT_FALSE(mydata().guncellendi);

    scene().press("openGuncelleOneTime");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(Status(), "Uygulama güncellendi.");
    EXPECT_TRUE(mydata().guncellendi);
    scene().press("openGuncelleOneTime");
    EXPECT_EQ(http.requests.size(), 2u) << "done for this run";
}

TEST_F(UpdatePanel, IlkclickGuncelleMarksTheRunAndAlwaysUpdates) {
    Open(&http);
    http.holdCalls = true;
    scene().press("ilkclickGuncelle");
    EXPECT_TRUE(mydata().guncellendi);
    // The flag is already set and the first request still waits, yet a second one goes out: this
    // handler sets the flag without asking for it.
    scene().press("ilkclickGuncelle");
    EXPECT_EQ(http.requests.size(), 2u);
}

TEST_F(UpdatePanel, NetworkCheckTellsWhetherTheDeviceIsConnected) {
    Open(&http);
    network.reachable = false;
    scene().press("NetworkCheck");
    EXPECT_EQ(panel().internetConnection->text,
              "İnternet bağlantınız yok! Lütfen internet bağlantınızı kontrol ediniz.");
    // Each press asks the network again, so the text follows the change without a new scene.
    network.reachable = true;
    scene().press("NetworkCheck");
    EXPECT_EQ(panel().internetConnection->text, "İnternet bağlantınız var.");
}

TEST_F(UpdatePanel, TheStatusLineTapEmptiesIt) {
    Open(&http);
    http.reply(FakeHttpClient::ok(Document("eski", {})));
    scene().press("clickGuncelle");
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Status(), "Uygulama güncel.");
    scene().press("clickGuncellemeTikla");
    EXPECT_EQ(Status(), "");
}

TEST_F(UpdatePanel, TheLayoutsButtonsReachThePanelOnlyWhileItIsShown) {
    Open(&http);
    // The update panel is still hidden here; the walk finds its buttons all the same. Every
    // handler name in the layout must be known to the scene, or that button would do nothing.
    const auto buttons = ButtonsOf(*panel().menuGuncelle);
    EXPECT_EQ(buttons.size(), 4u);
    for (const Button* button : buttons) ASSERT_TRUE(scene().hasHandler(button->onPress)) << button->name();
    // The layout opens on the home panel; the update panel lets no touch in.
    EXPECT_FALSE(scene().tap("guncelleButton"));
    EXPECT_TRUE(http.requests.empty());

    // tap goes through the shown widgets, while press calls a handler by name. Only tap can
    // therefore tell whether the panel lets a touch in.
    panel().menuAnasayfa->hide();
    panel().menuGuncelle->show();
    http.reply(FakeHttpClient::ok(Document("eski", {})));
    EXPECT_TRUE(scene().tap("guncelleButton"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(http.requests.size(), 1u);
    // The stored date ends the update on the home panel, which hides this one again.
    EXPECT_FALSE(panel().menuGuncelle->shown());
}

TEST_F(UpdatePanel, LeavingTheSceneWhileWaitingEndsTheUpdate) {
    Open(&http);
    http.holdCalls = true;
    scene().press("clickGuncelle");
    // The scene is replaced while its request is still held, and one frame passes before the
    // answer comes.
    host.engine().loadScene("bos");
    host.runner().frames(1);
    http.releaseWith(FakeHttpClient::ok(kNewDocument));
    host.runner().frames(2);
    // This line is logged once a document arrives, so its absence shows that the routine did not
    // go on after its scene was left.
    EXPECT_FALSE(host.log.contains("Loaded following XML"));
    ExpectOldCatalogue();
}

}  // namespace
}  // namespace zenvor::testing
