/*
 * Shows the voice groups as a searchable tree of language headings over voice rows and reports the
 * voice the user wants. Typing in the find box hides rows that do not match and headings left with
 * no rows, and keeps the cursor on a shown voice. Enter or a double-click on a voice emits
 * chosen() and closes the dialog; Space emits sampleRequested() and keeps it open. Each row
 * carries its voice index in a custom data role, with -1 on headings, and applyFilter() relies on
 * the tree being built in the same order as groups_.
 */
#include "speech/VoicesWindow.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vd::speech {

namespace {
// The data role for a row's voice index.
constexpr int kVoiceRole = Qt::UserRole + 1;
}

VoicesWindow::VoicesWindow(const QList<LanguageGroup>& groups, QWidget* parent)
    : QDialog(parent), groups_(groups) {
    setObjectName(QStringLiteral("Voices"));
    setWindowTitle(tr("Voices"));
    setAccessibleName(tr("Voices"));
    resize(480, 560);

    auto* label = new QLabel(tr("&Find a voice or a language:"), this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setClearButtonEnabled(true);
    filter_->setAccessibleName(tr("Find a voice or a language"));
    label->setBuddy(filter_);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("voices"));
    tree_->setAccessibleName(tr("Voices"));
    tree_->setAccessibleDescription(tr("Space plays a sample; Enter chooses the voice"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setRootIsDecorated(true);
    tree_->header()->setSectionResizeMode(QHeaderView::Stretch);
    auto* hint =
        new QLabel(tr("Space plays a sample. Enter or a double-click chooses the voice."), this);
    hint->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(filter_);
    layout->addWidget(tree_, 1);
    layout->addWidget(hint);

    for (const LanguageGroup& group : groups_) {
        auto* heading = new QTreeWidgetItem(tree_, {group.heading()});
        // Headings carry -1 so that choose() and Space ignore them.
        heading->setData(0, kVoiceRole, -1);
        for (const VoiceEntry& voice : group.voices) {
            auto* row = new QTreeWidgetItem(heading, {voice.description});
            row->setData(0, kVoiceRole, voice.index);
        }
    }
    tree_->expandAll();
    // The cursor starts on the first voice of the first group, or on that group's heading if it
    // has no voices.
    if (QTreeWidgetItem* first = tree_->topLevelItem(0))
        tree_->setCurrentItem(first->child(0) ? first->child(0) : first);

    connect(filter_, &QLineEdit::textChanged, this, &VoicesWindow::applyFilter);
    // itemActivated covers a double-click and Enter in the tree.
    connect(tree_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { choose(item); });
    // Both filters are needed: the find box must pass arrows and Enter on to the list, and the
    // tree must turn Space into a sample.
    filter_->installEventFilter(this);
    tree_->installEventFilter(this);
    filter_->setFocus();
}

// A null item gives -1, like a heading.
int VoicesWindow::voiceOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kVoiceRole).toInt() : -1;
}

QList<int> VoicesWindow::shownVoices() const {
    QList<int> shown;
    for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* heading = tree_->topLevelItem(g);
        for (int v = 0; v < heading->childCount(); ++v)
            if (!heading->child(v)->isHidden() && !heading->isHidden())
                shown << voiceOf(heading->child(v));
    }
    return shown;
}

// Moves the cursor to the row whose voice has this index; an index no row has leaves the cursor
// where it was.
void VoicesWindow::showVoice(int index) {
    for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
        QTreeWidgetItem* heading = tree_->topLevelItem(g);
        for (int v = 0; v < heading->childCount(); ++v)
            if (voiceOf(heading->child(v)) == index)
                tree_->setCurrentItem(heading->child(v));
    }
}

void VoicesWindow::applyFilter(const QString& filter) {
    QTreeWidgetItem* firstShown = nullptr;
    for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
        QTreeWidgetItem* heading = tree_->topLevelItem(g);
        // Heading g was built from groups_[g] and its child v from that group's voices[v], so the
        // tree and the groups line up only while this order holds.
        const LanguageGroup& group = groups_[g];
        bool any = false;
        for (int v = 0; v < heading->childCount(); ++v) {
            const bool shown = voiceMatches(group, group.voices[v], filter);
            heading->child(v)->setHidden(!shown);
            if (shown && !firstShown)
                firstShown = heading->child(v);
            any = any || shown;
        }
        // A heading hides when none of its voices match.
        heading->setHidden(!any);
    }
    // The cursor stays on a voice that shows.
    QTreeWidgetItem* current = tree_->currentItem();
    // The cursor moves only when some voice shows; if the filter hides everything, it stays on a
    // hidden item.
    if (firstShown &&
        (!current || current->isHidden() || (current->parent() && current->parent()->isHidden())))
        tree_->setCurrentItem(firstShown);
}

void VoicesWindow::choose(QTreeWidgetItem* item) {
    const int index = voiceOf(item);
    // Headings and a missing item do nothing, so the dialog stays open.
    if (index < 0)
        return;
    // chosen() is emitted before accept(), so receivers get the index while the dialog is still
    // open.
    emit chosen(index);
    accept();
}

bool VoicesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == filter_) {
        // Arrows go on to the list; Enter chooses the voice under the cursor.
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            tree_->setFocus();
            // The same key event goes on to the tree, so the first press already moves its cursor;
            // returning true keeps it out of the find box.
            QCoreApplication::sendEvent(tree_, event);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            choose(tree_->currentItem());
            return true;
        }
    }
    // Space is consumed in the tree even on a heading, so it never reaches the tree's own key
    // handling.
    if (watched == tree_ && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        if (const int index = voiceOf(tree_->currentItem()); index >= 0)
            emit sampleRequested(index);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vd::speech
