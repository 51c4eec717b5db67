// The joined-channel list and the favourites beside it.
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <algorithm>

#include "core/platform/Cp949.h"
#include "core/platform/Socket.h"
#include "mainform_fixture.h"
#include "ui/channel/TChanForm.h"

namespace quib::test {
namespace {

// Helpers over the favourites tree view "FavoritesList" and the joined-channel view "ChannelList";
// they all dereference form, so a test may use them only after startProgram.
class FavoritesTest : public MainFormTest {
protected:
    // The row showing the caption; invalid unless exactly one does.
    QModelIndex favorite(const QString& caption) {
        // Stops after two exact display-text hits, which is enough to tell a single row from
        // several.
        const QModelIndexList found = list().model()->match(
            list().model()->index(0, 0), Qt::DisplayRole, caption, 2, Qt::MatchExactly);
        return found.size() == 1 ? found.front() : QModelIndex();
    }
    QTreeView& list() { return *child<QTreeView>(*form, "FavoritesList"); }
    int count() { return list().model()->rowCount(); }
    QString caption(int row) { return list().model()->index(row, 0).data().toString(); }
    // The check state is stored in the model as an int under CheckStateRole and cast back here.
    Qt::CheckState checkState(const QModelIndex& row) {
        return Qt::CheckState(row.data(Qt::CheckStateRole).toInt());
    }
    Qt::CheckState checkState(int row) { return checkState(list().model()->index(row, 0)); }
    // Replaces any earlier selection with the whole row; the current index is left where it was.
    void select(const QModelIndex& row) {
        list().selectionModel()->select(
            row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QTreeView& joined() { return *child<QTreeView>(*form, "ChannelList"); }

    // Through the window, as the windowing system delivers it: press, release, press, release.
    static void doubleClick(QAbstractItemView& view, const QPoint& at) {
        // The double click goes to the top-level window's QWindow at the viewport point mapped
        // into window coordinates, so the window has to find the target view itself, as it would
        // for a real click.
        QWidget* window = view.window();
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                           view.viewport()->mapTo(window, at));
    }
    void doubleClickFavorite(const QString& caption) {
        const QModelIndex row = favorite(caption);
        ASSERT_TRUE(row.isValid()) << caption.toStdString();
        // Aims at the centre of the row's rectangle as the view lays it out.
        doubleClick(list(), list().visualRect(row).center());
    }
    // A channel window as the connection makes one on its own JOIN: hidden until asked for.
    QWidget* openHiddenChannel(const std::string& name) {
        // Registers the channel with the connection's window list and takes its view as a widget;
        // the result is null if that view is not one.
        auto* window = dynamic_cast<QWidget*>(form->mainSock()->Windows().add(name)->view.get());
        if (window) window->hide();
        return window;
    }

    std::unique_ptr<TIrcMainForm> form;
};

TEST_F(FavoritesTest, FavoritesComeBackSortedWithTheirAutoJoinMarks) {
    // Written before the program starts, so these are what it loads; the Korean section name goes
    // into the file as CP949 bytes.
    favorites().writeString("#zeta", "AutoJoin", "0");
    favorites().writeString("#alpha", "Other", "x");  // no AutoJoin key: checked
    favorites().writeString(cp949::fromUtf8("#뷁"), "AutoJoin", "1");
    form = startProgram();
    // Rows are sorted: "#뷁" comes last because its character after '#' sorts above every ASCII
    // letter.
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(caption(0), "#alpha");
    EXPECT_EQ(caption(1), "#zeta");
    EXPECT_EQ(caption(2), QStringLiteral("#뷁"));
    EXPECT_EQ(checkState(favorite("#alpha")), Qt::Checked);
    EXPECT_EQ(checkState(favorite("#zeta")), Qt::Unchecked);
    EXPECT_EQ(checkState(favorite(QStringLiteral("#뷁"))), Qt::Checked);

    // Written back as they are, the Korean section name in CP949.
    trigger(*form, "ConnectExit");
    // Each read's default is the opposite of the expected value, so a key missing from the file
    // fails the check.
    EXPECT_FALSE(favorites().readBool("#zeta", "AutoJoin", true));
    EXPECT_TRUE(favorites().readBool("#alpha", "AutoJoin", false));
    EXPECT_TRUE(favorites().readBool(cp949::fromUtf8("#뷁"), "AutoJoin", false));
}

TEST_F(FavoritesTest, DoubleClickShowsAnOpenChannelInAnyLetterCaseOrSendsJoin) {
    // Two sections that differ only in letter case, and "#other" with no keys at all.
    install.writeFile("favorite.ini",
                      "[#muse]\r\nAutoJoin=1\r\n[#MUSE]\r\nAutoJoin=1\r\n[#other]\r\n");
    form = startProgram();
    QWidget* muse = openHiddenChannel("#muse");
    ASSERT_NE(muse, nullptr);

    doubleClickFavorite("#muse");
    EXPECT_TRUE(muse->isVisible());
    // Bringing back a window that is already open sends nothing to the server.
    EXPECT_EQ(sent(*form), "");

    // The server compares channel names without regard to case: "#MUSE" is the open "#muse".
    muse->hide();
    doubleClickFavorite("#MUSE");
    EXPECT_TRUE(muse->isVisible());
    EXPECT_EQ(sent(*form), "");

    doubleClickFavorite("#other");
    EXPECT_EQ(sent(*form), "JOIN #other\r\n");

    // Below the last item nothing is hit, whatever stays selected.
    const QRect last = list().visualRect(list().model()->index(2, 0));
    doubleClick(list(), QPoint(last.center().x(), last.bottom() + 30));
    EXPECT_EQ(sent(*form), "JOIN #other\r\n");
}

TEST_F(FavoritesTest, AddedFavoriteStartsUncheckedAndIsStoredSoAtExit) {
    form = startProgram();
    // Filled in directly, with no server involved.
    form->joinedChannels().append("#new");
    // Nothing selected in the joined list: nothing to add.
    child<QPushButton>(*form, "FavoritesAdd")->click();
    EXPECT_EQ(count(), 0);

    // The Add button takes the joined list's current row; before this there was none.
    joined().setCurrentIndex(form->joinedChannels().index(0, 0));
    child<QPushButton>(*form, "FavoritesAdd")->click();
    child<QPushButton>(*form, "FavoritesAdd")->click();
    ASSERT_EQ(count(), 2);  // no duplicate check
    EXPECT_EQ(caption(0), "#new");
    EXPECT_EQ(checkState(0), Qt::Unchecked);

    trigger(*form, "ConnectExit");
    // The "absent" default tells a missing key apart from a stored "0".
    EXPECT_EQ(favorites().readString("#new", "AutoJoin", "absent"), "0");
}

TEST_F(FavoritesTest, PopupOpensOnlyWithASelectionAndTogglesAutoJoin) {
    favorites().writeString("#a", "AutoJoin", "0");
    form = startProgram();
    auto* popup = child<QMenu>(*form, "FavoritesPopup");
    auto* autoJoin = child<QAction>(*form, "FavoritesAutoJoin");

    // With no current favourite, the request leaves the popup closed.
    emit list().customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(popup->isVisible());

    list().setCurrentIndex(favorite("#a"));
    emit list().customContextMenuRequested(list().visualRect(favorite("#a")).center());
    EXPECT_TRUE(popup->isVisible());
    // The action's tick mirrors the current favourite's AutoJoin mark, which starts unchecked
    // here.
    EXPECT_FALSE(autoJoin->isChecked());
    popup->hide();

    // Each trigger flips both the row's check box and the action's own tick.
    autoJoin->trigger();
    EXPECT_EQ(checkState(favorite("#a")), Qt::Checked);
    EXPECT_TRUE(autoJoin->isChecked());
    autoJoin->trigger();
    EXPECT_EQ(checkState(favorite("#a")), Qt::Unchecked);
    EXPECT_FALSE(autoJoin->isChecked());

    // Joins the current favourite, which is still "#a".
    trigger(*form, "FavoritesJoin");
    EXPECT_EQ(sent(*form), "JOIN #a\r\n");
}

// The check box in the pane, clicked as a person does: the mark is what the welcome and the
// file go by.
TEST_F(FavoritesTest, ClickingTheCheckBoxMarksTheFavoriteForTheWelcomeAndTheFile) {
    favorites().writeString("#off", "AutoJoin", "0");
    favorites().writeString("#on", "AutoJoin", "1");
    form = startProgram();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Asks the style where a view item with a check indicator puts it inside the row's rectangle,
    // then clicks that point, so the click lands on the box whatever style is in use.
    auto clickCheckBox = [&](const QString& caption) {
        const QModelIndex row = favorite(caption);
        QStyleOptionViewItem option;
        option.initFrom(list().viewport());
        option.rect = list().visualRect(row);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            list().style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list());
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, box.center());
    };
    clickCheckBox("#off");
    clickCheckBox("#on");
    // One click each flips the stored marks: #off becomes checked and #on unchecked.
    EXPECT_EQ(checkState(favorite("#off")), Qt::Checked);
    EXPECT_EQ(checkState(favorite("#on")), Qt::Unchecked);

    // The welcome line is fed straight to the connection's dispatcher, without any socket.
    const std::string welcome = ":irc.test 001 me :Welcome\r\n";
    form->mainSock()->DispatchLine(welcome.data(), welcome.size());
    // Only the favourite now marked is joined, after the USERHOST for our own nick.
    EXPECT_EQ(sent(*form), "USERHOST me\r\nJOIN #off\r\n");
    trigger(*form, "ConnectExit");
    EXPECT_TRUE(favorites().readBool("#off", "AutoJoin", false));
    EXPECT_FALSE(favorites().readBool("#on", "AutoJoin", true));
}

TEST_F(FavoritesTest, JoinedListDoubleClickBringsBackTheHiddenChannelWindow) {
    form = startProgram();
    QWidget* window = openHiddenChannel("#chan");
    ASSERT_NE(window, nullptr);
    form->joinedChannels().append("#chan");
    // Double-clicking the joined-channel row shows the hidden window and sends no JOIN.
    doubleClick(joined(), joined().visualRect(form->joinedChannels().index(0, 0)).center());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(sent(*form), "");
}

TEST_F(FavoritesTest, DelRemovesTheSelectedFavoriteFromTheFileAtOnce) {
    favorites().writeString("#gone", "AutoJoin", "1");
    favorites().writeString("#stays", "AutoJoin", "0");
    form = startProgram();
    struct Case {
        const char* how;
        const char* favorite;
    };
    // One favourite removed by the Del button, the other by the N15 action; each is checked in
    // both the list and the file.
    for (const Case& c : {Case{"FavoritesDel", "#gone"}, Case{"N15", "#stays"}}) {
        SCOPED_TRACE(c.how);
        select(favorite(c.favorite));
        if (std::string(c.how) == "FavoritesDel")
            child<QPushButton>(*form, "FavoritesDel")->click();
        else
            trigger(*form, "N15");
        EXPECT_FALSE(favorite(c.favorite).isValid());
        const std::vector<std::string> sections = favorites().sections();
        // sections() reads the file afresh, so a zero count means the file was rewritten at once
        // rather than at exit.
        EXPECT_EQ(std::count(sections.begin(), sections.end(), c.favorite), 0);
    }
    EXPECT_EQ(count(), 0);
    // Nothing selected: nothing happens.
    child<QPushButton>(*form, "FavoritesDel")->click();
    // With no selection, Del shows no message box either.
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(FavoritesTest, TheWelcomeJoinsTheFavoritesMarkedForIt) {
    favorites().writeString("#auto", "AutoJoin", "1");
    favorites().writeString("#manual", "AutoJoin", "0");
    favorites().writeString("#open", "AutoJoin", "1");
    form = startProgram();
    openHiddenChannel("#open");  // already there: not asked for twice
    const std::string welcome = ":irc.test 001 me :Welcome\r\n";
    form->mainSock()->DispatchLine(welcome.data(), welcome.size());
    // #manual is not marked and #open already has a window, so only #auto is joined.
    EXPECT_EQ(sent(*form), "USERHOST me\r\nJOIN #auto\r\n");
}

TEST_F(FavoritesTest, DisconnectEmptiesTheJoinedListAndLeavesTheFavorites) {
    favorites().writeString("#keep", "AutoJoin", "1");
    Socket listener;
    // Port 0 lets the system pick a free port, which localPort then reports for StartConnect.
    ASSERT_EQ(listener.bindTo(0x7F000001, 0), 0);
    ASSERT_EQ(listener.listen(1), 0);
    std::unique_ptr<Socket> accepted;
    // Keeping the accepted socket alive holds the connection open until the action below ends it.
    listener.setEventHandler([&](int event, int) {
        if (event == FD_ACCEPT) accepted = listener.accept();
    });
    form = startProgram();
    MainSock& connection = *form->mainSock();
    ASSERT_TRUE(connection.StartConnect("127.0.0.1", std::to_string(listener.localPort())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.state() == ConnectionState::Connected; }));
    openHiddenChannel("#one");
    form->joinedChannels().append("#one");
    form->joinedChannels().append("#two");

    // Triggered while connected, this action ends the connection.
    trigger(*form, "ConnectToServer");
    EXPECT_EQ(form->joinedChannels().count(), 0);
    EXPECT_TRUE(connection.Windows().empty());
    // The favourite and its mark survive the disconnect untouched.
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(caption(0), "#keep");
    EXPECT_EQ(checkState(0), Qt::Checked);
}

}  // namespace
}  // namespace quib::test
