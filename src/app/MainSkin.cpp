#include "app/MainSkin.h"

#include "app/AppLog.h"
#include "skin/MainBand.h"
#include "skin/PictureButton.h"
#include "skin/SkinArt.h"
#include "skin/Splitter.h"
#include "skin/tavSlider.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace vd::app {

MainSkin::MainSkin(QWidget* window) : window_(window) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        background_ = std::async(std::launch::async, skin::skinBackgroundImage,
                                 screen->availableGeometry().size(), window->devicePixelRatioF(),
                                 window->palette().color(QPalette::Button));
}

MainButtons MainSkin::createButtons() {
    MainButtons b{};
    struct ButtonDesign {
        skin::PictureButton* MainButtons::*slot;
        const char* name;
        const char* tip;
        int left, top; // twips
        const char* hoverHolder;
        const char* normalHolder;
    };
    // In the order the surface handler puts lit buttons back.
    const ButtonDesign designs[] = {
        {&MainButtons::open, "openbtn", "open a text file", 840, 720, "openbtn1", "openbtn2"},
        {&MainButtons::exit, "btn1", "exit", 10560, 720, "btn12", "btn11"},
        {&MainButtons::playWhole, "btn2", "play the whole material", 5760, 960, "btn22", "btn21"},
        {&MainButtons::playSelection, "btn3", "play the selection", 4080, 840, "btn32", "btn31"},
        {&MainButtons::reset, "resetbtn", "reset", 7560, 840, "resetbtn2", "resetbtn1"},
        {&MainButtons::options, "option1", "options", 2520, 720, "option12", "option11"},
        {&MainButtons::help, "yo", "help", 9120, 720, "yo2", "yo1"},
        {&MainButtons::minimise, "min", "minimize the window", 11280, 1080, "min2", "min1"},
        {&MainButtons::man, "man", "the man's voice", 0, 8040, "man2", "man1"},
        {&MainButtons::woman, "woman", "the woman's voice", 11520, 8040, "woman2", "woman1"},
        {&MainButtons::pause, "pausebtn", "pause", 5640, 8040, "pausebtn2", "pausebtn1"},
        {&MainButtons::stop, "stopbtn", "stop", 6720, 8040, "stopbtn2", "stopbtn1"},
        {&MainButtons::play, "speakbtn", "play", 4560, 8040, "speakbtn2", "speakbtn1"},
        {&MainButtons::monitor, "yin", "hide/show the monitor", 120, 1200, "yin2", "yin1"},
    };
    // The pictures are drawn for the screen's pixel density; each is kept by a hidden holder.
    const qreal ratio = window_->devicePixelRatioF();
    const auto holder = [this](const char* name, const QPixmap& picture) {
        auto* h = new QLabel(window_);
        h->setObjectName(QString::fromLatin1(name));
        h->setPixmap(picture);
        h->hide();
        return h;
    };
    for (const ButtonDesign& s : designs) {
        const QString name = QString::fromLatin1(s.name);
        auto* button = new skin::PictureButton(name, window_);
        QLabel* normal = holder(s.normalHolder, skin::skinButtonPicture(name, false, ratio));
        QLabel* hover = holder(s.hoverHolder, skin::skinButtonPicture(name, true, ratio));
        button->setPicture(normal->pixmap());
        button->setToolTip(QString::fromLatin1(s.tip));
        button->moveTwips(s.left, s.top);
        hover_.add(button, hover, normal);
        QObject::connect(button, &skin::PictureButton::mouseMoved, window_,
                         [this, button] { hover_.buttonMoved(button); });
        b.*s.slot = button;
    }
    return b;
}

void MainSkin::createBars() {
    bar1_ = new skin::splitbar(window_);
    bar1_->setObjectName(QStringLiteral("splitbar1"));
    bar2_ = new skin::splitbar(window_);
    bar2_->setObjectName(QStringLiteral("splitbar2"));
}

void MainSkin::keepOnSpots(const MainButtons& b, skin::tavSlider* rate, skin::tavSlider* volume) {
    // In the order they are placed.
    layout_.setSliders(rate, volume);
    for (skin::PictureButton* button :
         {b.open, b.pause, b.reset, b.stop, b.monitor, b.play, b.minimise, b.exit, b.playWhole,
          b.playSelection, b.options, b.help, b.man, b.woman})
        layout_.addButton(button);
}

void MainSkin::registerBand(QWidget* tree, QWidget* list, QWidget* pane) {
    resize_.setrequiedform(window_);
    skin::registerMainBand(resize_, {tree, list, pane, bar1_, bar2_});
}

void MainSkin::resized() {
    // The background, stretched over the whole window, goes into the retained image at the
    // next paint: a window resized before it is shown (to its design size, then to the screen)
    // draws it once, at the size it shows.
    retained_ = QPixmap();
    window_->update();
    // The registry places the browser, the bars and the pane; the sliders and the buttons go
    // back on their spots.
    resize_.resize();
    layout_.apply(window_);
}

void MainSkin::paint() {
    const qreal ratio = window_->devicePixelRatioF();
    const QSize size = window_->size();
    if (retained_.isNull() || retained_.devicePixelRatio() != ratio) {
        QImage image;
        if (background_.valid()) {
            image = background_.get(); // drawn during the load; used if the size came true
            if (image.size() != size * ratio || image.devicePixelRatio() != ratio)
                image = QImage();
        }
        if (image.isNull())
            image =
                skin::skinBackgroundImage(size, ratio, window_->palette().color(QPalette::Button));
        retained_ = QPixmap::fromImage(std::move(image));
    }
    QPainter p(window_);
    p.drawPixmap(0, 0, retained_);
    if (!painted_) {
        painted_ = true;
        qCDebug(lcApp) << "the main window is painted";
    }
}

} // namespace vd::app
