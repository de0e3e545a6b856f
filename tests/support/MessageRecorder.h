#pragma once

// Records the program's message boxes instead of showing them, so that a test can assert on
// their titles and texts without a box blocking it.

#include "common/MessageBoxes.h"

#include <QString>
#include <functional>
#include <vector>

namespace vdtest {

// Records message boxes instead of showing them, for the life of the object.
class MessageRecorder {
public:
    MessageRecorder() {
        vd::setMessageBoxHandler([this](const vd::MessageBoxRequest& r) {
            boxes.push_back(r);
            if (onBox)
                onBox(r);
            return answer;
        });
    }
    ~MessageRecorder() { vd::setMessageBoxHandler({}); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    bool has(const QString& title, const QString& text) const {
        for (const auto& b : boxes)
            if (b.title == title && b.text == text)
                return true;
        return false;
    }
    std::vector<vd::MessageBoxRequest> boxes;
    // The answer given to questions (Yes when true).
    bool answer = false;
    // Runs when a box is recorded, while the code that raised it waits (as it would on a
    // real box): a test can look at the program's state at that moment.
    std::function<void(const vd::MessageBoxRequest&)> onBox;
};

} // namespace vdtest
