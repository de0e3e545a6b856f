#pragma once

#include "skin/SliderDesign.h"
#include "skin/SliderModel.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vd::skin::test {

// Records the events of a slider model, and its "property changed" notices, in the order they
// are raised.
class SliderEventLog {
public:
    template <class Source> explicit SliderEventLog(Source& source) : context_(new QObject) {
        auto add = [this](std::string e) { events_.push_back(std::move(e)); };
        QObject::connect(&source, &Source::Click, context_.get(), [add] { add("Click"); });
        QObject::connect(&source, &Source::ArrivedFirst, context_.get(),
                         [add] { add("ArrivedFirst"); });
        QObject::connect(&source, &Source::ArrivedLast, context_.get(),
                         [add] { add("ArrivedLast"); });
        QObject::connect(&source, &Source::ValueChanged, context_.get(),
                         [add] { add("ValueChanged"); });
        QObject::connect(&source, &Source::MouseDown, context_.get(),
                         [add](short& shift) { add("MouseDown(" + std::to_string(shift) + ")"); });
        QObject::connect(&source, &Source::MouseUp, context_.get(),
                         [add](short& shift) { add("MouseUp(" + std::to_string(shift) + ")"); });
        QObject::connect(&source, &Source::propertyChanged, context_.get(),
                         [add](const QString& key) { add("Changed:" + key.toStdString()); });
    }

    // The events since the last take().
    std::vector<std::string> take() { return std::exchange(events_, {}); }
    int count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events_)
            n += e == event;
        return n;
    }

private:
    std::unique_ptr<QObject> context_;
    std::vector<std::string> events_;
};

// A model restored and sized the way the main window's slider of that name is.
inline void restoreAsOnMainWindow(SliderModel& model, const QString& instance) {
    model.restore(sliderDesignValues(instance));
    model.setSizeTwips(3390, 240);
}

} // namespace vd::skin::test
