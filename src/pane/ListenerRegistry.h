#pragma once

// The live listeners of an input hook: registration, removal, lookup and dispatch to each.

#include <QList>
#include <QPointer>
#include <QString>

namespace vd::pane {

// The listeners in the order they were registered. Each is kept by a guarded pointer, so the
// registry never keeps a listener alive; a listener registers itself when it is made and
// removes itself when it goes.
template <typename Listener> class ListenerRegistry {
public:
    struct Entry {
        QString key;                 // decimal text of the listener's address
        quintptr address = 0;        // the listener's address
        QPointer<Listener> listener; // does not keep the listener alive
    };

    void add(Listener* listener) {
        const auto address = reinterpret_cast<quintptr>(listener);
        entries_.append({QString::number(address), address, QPointer<Listener>(listener)});
    }

    void remove(const Listener* listener) {
        const auto address = reinterpret_cast<quintptr>(listener);
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            if (entries_[i].address == address) {
                entries_.removeAt(i);
                return;
            }
        }
    }

    const QList<Entry>& entries() const { return entries_; }

    // The live listener registered at `address`, or null (0, or no live listener there).
    Listener* find(quintptr address) const {
        if (address == 0)
            return nullptr;
        for (const Entry& entry : entries_)
            if (entry.address == address)
                return entry.listener.data();
        return nullptr;
    }

    // Calls `raise(listener)` for each listener registered when the dispatch starts and still
    // registered when its turn comes: a handler may make or end listeners while it runs.
    template <typename Raise> void dispatch(Raise raise) const {
        const QList<Entry> entries = entries_;
        for (const Entry& entry : entries) {
            if (Listener* listener = find(entry.address))
                raise(listener);
        }
    }

private:
    QList<Entry> entries_;
};

} // namespace vd::pane
