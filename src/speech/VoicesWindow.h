#pragma once

// The Voices window: every installed voice, grouped by language under the language's own name,
// filtered as the user types; Space plays a sample of the voice under the cursor, Enter or a
// double-click chooses it. The window only tells: the program plays the sample and sets the
// voice.

#include "speech/VoiceDirectory.h"

#include <QDialog>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vd::speech {

class VoicesWindow : public QDialog {
    Q_OBJECT
public:
    VoicesWindow(const QList<LanguageGroup>& groups, QWidget* parent = nullptr);

    QLineEdit* filterBox() const { return filter_; }
    QTreeWidget* voiceTree() const { return tree_; }
    // The voices that show, by their index.
    QList<int> shownVoices() const;
    // Puts the cursor on a voice (by its index), as the user's arrows would.
    void showVoice(int index);

signals:
    void sampleRequested(int index);
    void chosen(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter(const QString& filter);
    // The voice of a row, or -1 for a language's row.
    static int voiceOf(const QTreeWidgetItem* item);
    void choose(QTreeWidgetItem* item);

    QList<LanguageGroup> groups_;
    QLineEdit* filter_;
    QTreeWidget* tree_;
};

} // namespace vd::speech
