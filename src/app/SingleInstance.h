#pragma once

// One program per user session: a later launch hands its document to the program already
// running, over the session bus, and ends; the running program shows it and comes to the front.

#include <QObject>
#include <QString>
#include <functional>

namespace vd::app {

// The running program's side: the name and object later launches call.
class InstanceService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.varedida.Varedida")
public:
    static constexpr const char* kServiceName = "org.varedida.Varedida";
    static constexpr const char* kObjectPath = "/org/varedida/Varedida";

    // Registers on the session bus; a failure (no bus, the name held by another program) is
    // logged and leaves this program without the service.
    InstanceService(std::function<void(const QString& document)> open,
                    std::function<void()> activate, QObject* parent = nullptr);
    ~InstanceService() override;

    bool registered() const { return registered_; }

public slots:
    // Shows the document (an absolute path or a file: URL) and raises the window.
    Q_SCRIPTABLE void Open(const QString& document);
    // Raises the window.
    Q_SCRIPTABLE void Activate();

private:
    std::function<void(const QString&)> open_;
    std::function<void()> activate_;
    bool registered_ = false;
};

// The document as the running program must be told it: a path relative to `workingDirectory`
// made absolute; a file: URL or an absolute path as it is.
QString handedDocument(const QString& argument, const QString& workingDirectory);

// A later launch's side: asks the program running in this session to open `document` (an
// absolute path or URL), or only to come to the front when it is empty. True when it answered
// within `timeoutMs`; false when there is no session bus or no program answered.
bool handOverToRunningInstance(const QString& document, int timeoutMs);

} // namespace vd::app
