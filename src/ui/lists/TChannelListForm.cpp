/*
 * Builds the channel list window over a ChannelListModel held by reference: a filter box wired
 * straight to the model's setFilter, a sortable single-selection table, a refresh button and a
 * count line. A refresh asks the model to send the request only when the server is registered, and
 * otherwise records offline_. Activating a row hands that row's channel name to the join callback.
 * The count line is rewritten when the model signals a listing change or a reset, and after each
 * refresh.
 */
#include "ui/lists/TChannelListForm.h"

#include "ui/platform/PlainHeaderView.h"
#include "ui/platform/WindowPlacement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/lists/ChannelListModel.h"
#include "core/irc/IrcServer.h"
#include "ui/platform/Controls.h"

namespace quib {

TChannelListForm::TChannelListForm(ChannelListModel& list, IrcServer& server, JoinFn join,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window), list_(list), server_(server), join_(std::move(join)) {
    setObjectName(QStringLiteral("ChannelListForm"));
    setWindowTitle(QStringLiteral("개설된 모든 채널목록"));

    auto* filterLabel = new QLabel(QStringLiteral("찾기:"), this);
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setPlaceholderText(QStringLiteral("채널 이름이나 주제의 일부"));
    FilterEdit->setClearButtonEnabled(true);
    filterLabel->setBuddy(FilterEdit);
    RefreshButton = makeButton(this, QStringLiteral("RefreshButton"), QStringLiteral("새로고침"));

    ChannelTable = new QTreeView(this);
    PlainHeaderView::installOn(*ChannelTable);
    ChannelTable->setObjectName(QStringLiteral("ChannelTable"));
    // The view reads the model directly, with no proxy, so filtering and sorting take place in the
    // model.
    ChannelTable->setModel(&list_);
    ChannelTable->setRootIsDecorated(false);
    ChannelTable->setItemsExpandable(false);
    // Tens of thousands of rows: every row is as high as the first, and no column is sized to
    // its contents (that would measure every row).
    ChannelTable->setUniformRowHeights(true);
    ChannelTable->setAllColumnsShowFocus(true);
    ChannelTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ChannelTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ChannelTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ChannelTable->setTextElideMode(Qt::ElideRight);
    QHeaderView* header = ChannelTable->header();
    // The last column takes whatever width the fixed name and users columns leave.
    header->setStretchLastSection(true);
    header->setSectionsMovable(false);
    ChannelTable->setColumnWidth(ChannelListModel::NameColumn, 160);
    ChannelTable->setColumnWidth(ChannelListModel::UsersColumn, 56);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The busiest channels first.
    ChannelTable->setSortingEnabled(true);
    // Sorts at once and sets the header's sort indicator on the users column.
    ChannelTable->sortByColumn(ChannelListModel::UsersColumn, Qt::DescendingOrder);

    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));

    auto* top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(FilterEdit, 1);
    top->addWidget(RefreshButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(ChannelTable, 1);
    layout->addWidget(CountLabel);

    connect(FilterEdit, &QLineEdit::textChanged, &list_, &ChannelListModel::setFilter);
    connect(RefreshButton, &QPushButton::clicked, this, &TChannelListForm::RefreshClick);
    // Double-click and Enter both activate a row.
    connect(ChannelTable, &QTreeView::activated, this, &TChannelListForm::ChannelTableActivated);
    connect(&list_, &ChannelListModel::listingChanged, this, &TChannelListForm::showCount);
    connect(&list_, &ChannelListModel::modelReset, this, &TChannelListForm::showCount);

    // Applies the box's current text so the model starts with the same filter the box shows.
    list_.setFilter(FilterEdit->text());
    resize(560, 420);
    showCount();
}

void TChannelListForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placement::keepOnScreen(*this);
}

void TChannelListForm::RefreshClick() {
    // offline_ is kept for showCount, which could not otherwise tell a refused refresh from an
    // empty listing.
    offline_ = !server_.registered();
    if (!offline_) list_.request(server_);
    showCount();
}

void TChannelListForm::ChannelTableActivated(const QModelIndex& index) {
    // Ignores an index past the model's current rows and does nothing without a join callback.
    if (!index.isValid() || index.row() >= list_.rowCount() || !join_) return;
    // The view row goes to entryAt unchanged, since the view and the model share row numbers.
    join_(list_.entryAt(index.row()).name);
}

void TChannelListForm::showCount() {
    const int shown = list_.rowCount();
    QString text;
    // Arriving takes precedence over offline, and offline over the totals. Example: 1200 channels
    // received, 80 of them matching the filter, reads "채널 80개 (전체 1200개 중)".
    if (list_.arriving()) {
        text = QStringLiteral("채널 목록을 받는 중… (%1개)").arg(list_.total());
    } else if (offline_) {
        text = QStringLiteral("서버에 접속되어 있지 않아 채널 목록을 받을 수 없습니다.");
    } else if (size_t(shown) == list_.total()) {
        text = QStringLiteral("채널 %1개").arg(shown);
    } else {
        text = QStringLiteral("채널 %1개 (전체 %2개 중)").arg(shown).arg(list_.total());
    }
    // The dropped count is appended in every state, including while the list is still arriving.
    if (list_.dropped() > 0)
        text += QStringLiteral(" — 너무 많아 %1개는 받지 않았습니다").arg(list_.dropped());
    CountLabel->setText(text);
}

}  // namespace quib
