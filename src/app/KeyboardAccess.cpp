#include "app/KeyboardAccess.h"

#include "pane/WebBrowserEx.h"
#include "skin/PictureButton.h"
#include "skin/tavSlider.h"

#include <QApplication>
#include <QHash>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace vd::app {

TabRing::TabRing(const QList<QWidget*>& stops) {
    for (QWidget* stop : stops)
        stops_ << stop;
}

bool TabRing::move(bool next) const {
    const QWidget* focus = QApplication::focusWidget();
    const qsizetype n = stops_.size();
    qsizetype at = -1;
    for (qsizetype i = 0; i < n && focus; ++i)
        if (stops_[i] && (stops_[i] == focus || stops_[i]->isAncestorOf(focus)))
            at = i;
    if (at < 0)
        return false;
    for (qsizetype k = 1; k < n; ++k) {
        QWidget* stop = stops_[((at + (next ? k : -k)) % n + n) % n];
        if (!stop || !stop->isVisible() || !stop->isEnabled())
            continue;
        // A control whose focus goes to another (the page's view, an editable box) is reached
        // when that one takes the focus from Tab.
        const QWidget* taker = stop;
        while (taker->focusProxy())
            taker = taker->focusProxy();
        if (!(taker->focusPolicy() & Qt::TabFocus) || !taker->isEnabled())
            continue;
        stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

TabRing installKeyboardAccess(QWidget* window, const MainControls& c,
                              const std::function<void()>& saveSpeech,
                              const std::function<void()>& readArticle) {
    // Tab goes along the top row, through the browser and the pane (the page, the address box
    // and GO), then along the bottom row, and round again. The toolkit's chain is set the same
    // way for what relies on it.
    QList<QWidget*> order = {c.monitor, c.open, c.options,  c.playSelection, c.playWhole, c.reset,
                             c.help,    c.exit, c.minimise, c.tree,          c.list,      c.pane};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    order.removeLast();
    order << c.pane->tabStops();
    const QList<QWidget*> bottom = {c.man, c.rate, c.play, c.pause, c.stop, c.volume, c.woman};
    QWidget::setTabOrder(c.pane, bottom.first());
    for (qsizetype i = 1; i < bottom.size(); ++i)
        QWidget::setTabOrder(bottom[i - 1], bottom[i]);
    order << bottom;

    // A shortcut for every command, on keys that typing in a text field or a page's form does
    // not use. Each control's accessible description names its keys.
    struct Key {
        QKeySequence keys;
        QWidget* control;
        const char* what; // for sliders: what the key does
        std::function<void()> run;
    };
    const auto press = [](skin::PictureButton* b) { return [b] { b->click(); }; };
    const auto nudge = [](skin::tavSlider* slider, int by) {
        return [slider, by] { slider->stepTo(slider->Value() + by); };
    };
    const Key keys[] = {
        {Qt::CTRL | Qt::Key_O, c.open, nullptr, press(c.open)},
        {Qt::Key_F5, c.playWhole, nullptr, press(c.playWhole)},
        {Qt::SHIFT | Qt::Key_F5, c.playSelection, nullptr, press(c.playSelection)},
        {Qt::Key_F6, c.play, nullptr, press(c.play)},
        {Qt::Key_F7, c.pause, nullptr, press(c.pause)},
        {Qt::Key_F8, c.stop, nullptr, press(c.stop)},
        {Qt::CTRL | Qt::Key_Comma, c.options, nullptr, press(c.options)},
        {Qt::Key_F1, c.help, nullptr, press(c.help)},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_R, c.reset, nullptr, press(c.reset)},
        {Qt::CTRL | Qt::Key_M, c.minimise, nullptr, press(c.minimise)},
        {Qt::CTRL | Qt::Key_Q, c.exit, nullptr, press(c.exit)},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_M, c.monitor, nullptr, press(c.monitor)},
        {Qt::CTRL | Qt::Key_BracketLeft, c.rate, "slower", nudge(c.rate, -1)},
        {Qt::CTRL | Qt::Key_BracketRight, c.rate, "faster", nudge(c.rate, 1)},
        {Qt::Key_F9, c.volume, "softer", nudge(c.volume, -5)},
        {Qt::Key_F10, c.volume, "louder", nudge(c.volume, 5)},
    };
    QHash<QWidget*, QStringList> named;
    for (const Key& k : keys) {
        auto* s = new QShortcut(k.keys, window);
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, window, k.run);
        const QString text = k.keys.toString(QKeySequence::NativeText);
        named[k.control] << (k.what ? text + QLatin1Char(' ') + QLatin1String(k.what) : text);
    }
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        it.key()->setAccessibleDescription(QStringLiteral("Shortcut: ") +
                                           it.value().join(QStringLiteral(", ")));
    // Saving the speech and reading the article have no button: their keys are named in the
    // reading menu.
    const std::pair<QKeySequence, std::function<void()>> unbuttoned[] = {
        {QKeySequence::Save, saveSpeech}, {Qt::CTRL | Qt::Key_F5, readArticle}};
    for (const auto& [keys, run] : unbuttoned) {
        auto* s = new QShortcut(keys, window);
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, window, run);
    }
    return TabRing(order);
}

} // namespace vd::app
