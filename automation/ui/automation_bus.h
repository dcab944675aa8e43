// The automation objects on the session bus: com.quillmark.OrvaneTerm.Instance<pid> and
// com.quillmark.OrvaneTerm, one object per table, properties through
// org.freedesktop.DBus.Properties, waits answered by delayed replies. Only callers of our
// own user are served; the instance ends when its last caller has gone while its window
// is hidden.
#pragma once

#include "automation/automation_members.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QObject>
#include <QSet>

#include <memory>
#include <vector>

class CMainFrame;
class QDBusServiceWatcher;

class CAutomationObject : public QDBusVirtualObject {
    Q_OBJECT
public:
    CAutomationObject(class CAutomationBus& bus, QString interface, const AutoMemberTable& table, bool screenText);
    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QString IntrospectNode(const QString& path) const;
    void Property(const QDBusMessage& message, const QDBusConnection& connection);
    void Method(const AutoMember& m, const QDBusMessage& message, const QDBusConnection& connection);
    QVariant ToBus(AutoType type, const AutoValue& v) const;
    bool FromBus(AutoType type, const QVariant& in, AutoValue& out) const;

    CAutomationBus& m_bus;
    QString m_interface;
    const AutoMemberTable& m_table;
    bool m_screenText; // screen characters are ISO 8859-1 bytes
};

class CAutomationBus : public QObject {
    Q_OBJECT
public:
    explicit CAutomationBus(CMainFrame& frame);
    ~CAutomationBus() override;
    // False when the session bus is not there or the names cannot be had.
    bool Start();
    // A caller of our own user; others are refused. Keeps track of who is calling.
    bool Admit(const QDBusMessage& message, const QDBusConnection& connection);

private:
    void CallerGone(const QString& name);

    CMainFrame& m_frame;
    QDBusConnection m_connection;
    std::vector<std::unique_ptr<CAutomationObject>> m_objects;
    QDBusServiceWatcher* m_watcher = nullptr;
    QSet<QString> m_callers;
};
