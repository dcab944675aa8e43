/*
 * Puts the automation member tables on the session bus as virtual objects and turns bus calls into
 * calls of the entries' get, set, call and wait functions. Start registers the objects first and
 * the names last. From then on a message enters at handleMessage, which asks Admit about its
 * sender before it looks at the content and then goes on to Property or Method; ToBus and FromBus
 * convert the values at that border. The bus object also fills the window hooks behind AutoWindow
 * and keeps the set of callers, whose last departure cancels the wait and can end the instance.
 */
#include "automation/ui/automation_bus.h"

#include "core/wnd_data.h"
#include "host/session_peers.h"
#include "platform/ui_sink.h"
#include "terminal/commands.h"
#include "terminal/messages.h"
#include "terminal/ui/main_frame.h"
#include "terminal/ui/terminal_view.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <unistd.h>

namespace {

const QString kService = "com.quillmark.OrvaneTerm";
const QString kProperties = "org.freedesktop.DBus.Properties";
const QString kReadOnly = "org.freedesktop.DBus.Error.PropertyReadOnly";
const QString kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
const QString kUnknown = "org.freedesktop.DBus.Error.UnknownMethod";
const QString kWaitArmed = "com.quillmark.OrvaneTerm.Error.WaitArmed";

// The Qt type id a received value must have for FromBus to take it. The object path is looked up
// with qMetaTypeId because QtDBus supplies that type and it has no fixed id in QMetaType.
int MetaTypeOf(AutoType type)
{
    switch (type) {
    case AutoType::Short: return QMetaType::Short;
    case AutoType::Long: return QMetaType::Int;
    case AutoType::String: return QMetaType::QString;
    case AutoType::Bool: return QMetaType::Bool;
    case AutoType::Object: return qMetaTypeId<QDBusObjectPath>();
    case AutoType::Port: return QMetaType::UShort;
    }
    return QMetaType::UnknownType;
}

QString Sig(AutoType type) { return QString(QChar(AutoSignature(type))); }

} // namespace

// Keeps references to the bus and the table, not copies, so both must outlive this object.
CAutomationObject::CAutomationObject(CAutomationBus& bus, QString interface, const AutoMemberTable& table,
                                     bool screenText)
    : m_bus(bus), m_interface(std::move(interface)), m_table(table), m_screenText(screenText)
{
}

// Builds the interface element from the table. The table holds argument types but no names, so the
// arguments are called a0, a1 and so on, and the one output is called result.
QString CAutomationObject::introspect(const QString&) const
{
    QString xml = QString("<interface name=\"%1\">\n").arg(m_interface);
    for (const AutoMember& m : m_table) {
        if (m.kind == AutoKind::Property) {
            xml += QString("<property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                       .arg(m.name, Sig(m.type), m.ReadOnly() ? "read" : "readwrite");
            continue;
        }
        xml += QString("<method name=\"%1\">\n").arg(m.name);
        for (std::size_t i = 0; i < m.args.size(); ++i)
            xml += QString("<arg name=\"a%1\" type=\"%2\" direction=\"in\"/>\n").arg(i).arg(Sig(m.args[i]));
        xml += QString("<arg name=\"result\" type=\"%1\" direction=\"out\"/>\n</method>\n").arg(Sig(m.type));
    }
    return xml + "</interface>\n";
}

// The whole introspection document, sent as the answer to Introspect. Get, Set and GetAll are
// described by hand here because handleMessage serves them itself; their signatures must stay the
// same as those Property tests.
QString CAutomationObject::IntrospectNode(const QString& path) const
{
    QString xml = "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n"
                  "<interface name=\"org.freedesktop.DBus.Introspectable\"><method name=\"Introspect\">"
                  "<arg name=\"xml\" type=\"s\" direction=\"out\"/></method></interface>\n"
                  "<interface name=\"org.freedesktop.DBus.Properties\">"
                  "<method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                  "<arg type=\"v\" direction=\"out\"/></method>"
                  "<method name=\"Set\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                  "<arg type=\"v\" direction=\"in\"/></method>"
                  "<method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/>"
                  "<arg type=\"a{sv}\" direction=\"out\"/></method></interface>\n";
    xml += introspect(path);
    // Child names are relative to the node's own path. A client walks from the application to
    // Session and from there to Screen, where the tree ends.
    if (path == kApplicationPath)
        xml += "<node name=\"Session\"/>\n";
    else if (path == kSessionPath)
        xml += "<node name=\"Screen\"/>\n";
    return xml + "</node>\n";
}

// QtDBus takes the wire type from the type inside the QVariant, so the value must be cast to
// exactly the type that introspect announced. A plain int for a Short member would reach the
// client as a 32-bit number.
QVariant CAutomationObject::ToBus(AutoType type, const AutoValue& v) const
{
    switch (type) {
    // The entry must keep its value within 16 bits, since the cast keeps only the low ones: 70000
    // would go out as 4464.
    case AutoType::Short: return QVariant::fromValue(qint16(AutoInt(v)));
    case AutoType::Long: return QVariant::fromValue(qint32(AutoInt(v)));
    case AutoType::Bool: return QVariant::fromValue(AutoInt(v) != 0);
    case AutoType::Port: return QVariant::fromValue(quint16(AutoInt(v)));
    case AutoType::Object: return QVariant::fromValue(QDBusObjectPath(QString::fromStdString(AutoText(v))));
    case AutoType::String:
        // On the screen object the byte 0xE9 is one character, é. Read as UTF-8 it would be the
        // start of a longer sequence.
        return m_screenText ? QString::fromLatin1(AutoText(v).c_str()) : QString::fromStdString(AutoText(v));
    }
    return {};
}

// Strict: the value must have exactly the member's type.
bool CAutomationObject::FromBus(AutoType type, const QVariant& in, AutoValue& out) const
{
    // Must come before the conversions, because QVariant would turn the string "5" into the number
    // 5 without complaint. It also keeps Short and Port in range, as their values arrive in 16-bit
    // types.
    if (in.metaType().id() != MetaTypeOf(type))
        return false;
    switch (type) {
    case AutoType::Short:
    case AutoType::Long:
    case AutoType::Port: out = std::int32_t(in.toInt()); return true;
    case AutoType::Bool: out = std::int32_t(in.toBool() ? 1 : 0); return true;
    case AutoType::Object: out = in.value<QDBusObjectPath>().path().toStdString(); return true;
    case AutoType::String:
        // The reverse of ToBus: back to one byte for each character. A character outside Latin-1
        // has no such byte and is lost here.
        out = m_screenText ? in.toString().toLatin1().toStdString() : in.toString().toStdString();
        return true;
    }
    return false;
}

// Returns true on every path, which tells QtDBus that the message is dealt with. So each path has
// to send its own reply, or leave that to an armed wait.
bool CAutomationObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Admit has already sent the refusal, so nothing more may be sent.
    if (!m_bus.Admit(message, connection))
        return true;
    if (message.interface() == "org.freedesktop.DBus.Introspectable" && message.member() == "Introspect") {
        connection.send(message.createReply(IntrospectNode(message.path())));
        return true;
    }
    if (message.interface() == kProperties) {
        Property(message, connection);
        return true;
    }
    const AutoMember* m = FindMember(m_table, message.member().toStdString());
    // D-Bus lets a caller leave out the interface; the member name alone then decides. A
    // property's name cannot be called as a method.
    if (!m || m->kind == AutoKind::Property || (!message.interface().isEmpty() && message.interface() != m_interface)) {
        connection.send(message.createErrorReply(kUnknown, "No such method: " + message.member()));
        return true;
    }
    Method(*m, message, connection);
    return true;
}

// Serves Get, Set and GetAll. All three name the interface in their first argument, so that is
// tested once for all.
void CAutomationObject::Property(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QList<QVariant> args = message.arguments();
    const QString call = message.member();
    auto err = [&](const QString& name, const QString& text) { connection.send(message.createErrorReply(name, text)); };
    if (args.isEmpty() || args[0].toString() != m_interface) {
        err(kInvalidArgs, "No such interface");
        return;
    }
    // Answered before the property lookup, which needs a second argument that GetAll does not
    // have.
    if (call == "GetAll" && message.signature() == "s") {
        QVariantMap all;
        for (const AutoMember& m : m_table)
            if (m.kind == AutoKind::Property)
                all.insert(m.name, ToBus(m.type, m.get()));
        connection.send(message.createReply(QVariant::fromValue(all)));
        return;
    }
    // The size test keeps args[1] in bounds; a call that is too short ends as an unknown property.
    const AutoMember* m = args.size() >= 2 ? FindMember(m_table, args[1].toString().toStdString()) : nullptr;
    if (!m || m->kind != AutoKind::Property) {
        err(kInvalidArgs, "No such property");
        return;
    }
    if (call == "Get" && message.signature() == "ss") {
        // Get is declared to return a variant. Without the QDBusVariant wrapper the bare value
        // would go out under its own type.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(ToBus(m->type, m->get())))));
        return;
    }
    // Past this point the call is a Set with signature ssv, so args[2] exists and holds a
    // QDBusVariant.
    if (call != "Set" || message.signature() != "ssv") {
        err(kUnknown, "No such method: " + call + " (" + message.signature() + ")");
        return;
    }
    AutoValue value;
    // The setter runs only on a writable member and a converted value. If it returns false the
    // caller gets the same error name as for a read-only member, and only the text tells the two
    // apart.
    if (m->ReadOnly()) {
        err(kReadOnly, QString("%1 is read-only").arg(m->name));
    } else if (!FromBus(m->type, args[2].value<QDBusVariant>().variant(), value)) {
        err(kInvalidArgs, QString("%1 takes type %2").arg(m->name, Sig(m->type)));
    } else if (!m->set(value)) {
        err(kReadOnly, QString("%1 cannot be set now").arg(m->name));
    } else {
        connection.send(message.createReply());
    }
}

// Converts all arguments before anything runs, so a bad one leaves the call without effect.
void CAutomationObject::Method(const AutoMember& m, const QDBusMessage& message, const QDBusConnection& connection)
{
    const QList<QVariant> in = message.arguments();
    AutoArgs args(m.args.size());
    // Compared first so that in[i] below stays in bounds: one argument sent for a member that
    // takes two never enters the loop.
    bool ok = std::size_t(in.size()) == m.args.size();
    for (std::size_t i = 0; ok && i < m.args.size(); ++i)
        ok = FromBus(m.args[i], in[int(i)], args[i]);
    if (!ok) {
        QString sig;
        for (AutoType t : m.args)
            sig += Sig(t);
        connection.send(message.createErrorReply(kInvalidArgs, QString("%1 takes (%2)").arg(m.name, sig)));
        return;
    }
    if (m.kind == AutoKind::Method) {
        connection.send(message.createReply(ToBus(m.type, m.call(args))));
        return;
    }
    // The callback can run after this function has returned, so it takes copies. The original
    // message is needed to address the late reply to the right call.
    QDBusConnection bus = connection;
    QDBusMessage pending = message;
    const HostWaitStart start = m.wait(args, [bus, pending](bool met) {
        // the wait's own thread: the reply goes out from the user-interface thread
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [bus, pending, met] { bus.send(pending.createReply(met)); },
            Qt::QueuedConnection);
    });
    // A wait that was armed gets no reply here, as the callback sends it. Busy is an error, and
    // any other result is answered at once: true for Met, false for the rest.
    if (start == HostWaitStart::Busy)
        connection.send(message.createErrorReply(kWaitArmed, "Another wait is armed"));
    else if (start != HostWaitStart::Armed)
        connection.send(message.createReply(start == HostWaitStart::Met));
}

CAutomationBus::CAutomationBus(CMainFrame& frame) : m_frame(frame), m_connection(QDBusConnection::sessionBus())
{
    // The hooks capture this object and stay in shared state, so they hold only until the
    // destructor empties them.
    AutomationWindow& w = AutoWindow();
    w.Show = [this](bool show) { m_frame.setVisible(show); };
    w.ShowToolBar = [this](bool show) { m_frame.ShowToolBar(show); };
    w.ShowStatusBar = [this](bool show) { m_frame.ShowStatusBar(show); };
    w.ApplyFont = [this] { m_frame.ApplyFont(false); };
    w.ApplyColorScheme = [this] { m_frame.View()->ApplyColorScheme(Wnd.ColorScheme); };
    w.CursorMoved = [] { CallPeer(Peers().RedrawCursor); };
    w.CaretBlinkTime = [] { return QApplication::cursorFlashTime(); };
    w.RefreshCommands = [this] { m_frame.UpdateCommandUI(); };
}

CAutomationBus::~CAutomationBus()
{
    // The wait is cancelled and the hooks emptied while this object is still whole. The paths go
    // before m_objects is destroyed, so the connection keeps no pointer to a freed object. This
    // also clears up after a Start that stopped halfway.
    HostWait.Cancel();
    AutoWindow() = {};
    for (const char* path : {kScreenPath, kSessionPath, kApplicationPath})
        m_connection.unregisterObject(path);
}

// Call once. On false, the objects registered so far stay until the destructor removes them.
bool CAutomationBus::Start()
{
    if (!m_connection.isConnected())
        return false;
    struct Spec {
        const char* path;
        const char* interface;
        const AutoMemberTable& table;
        bool screenText;
    };
    const Spec specs[] = {{kApplicationPath, "com.quillmark.OrvaneTerm.Application", ApplicationMembers(), false},
                          {kSessionPath, "com.quillmark.OrvaneTerm.Session", SessionMembers(), false},
                          {kScreenPath, "com.quillmark.OrvaneTerm.Screen", ScreenMembers(), true}};
    // The connection keeps the raw pointer. The vector may grow, since it moves only the
    // unique_ptrs and not the objects. With SingleNode an object gets the calls for its own path
    // and not for those below it.
    for (const Spec& s : specs) {
        m_objects.push_back(std::make_unique<CAutomationObject>(*this, s.interface, s.table, s.screenText));
        if (!m_connection.registerVirtualObject(s.path, m_objects.back().get(), QDBusConnection::SingleNode))
            return false;
    }
    // Made before the names are requested, because Admit uses it on a caller's first message.
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(m_connection);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &CAutomationBus::CallerGone);
    // This name is required. Process 4321 gets com.quillmark.OrvaneTerm.Instance4321; the word
    // before the number also keeps the last part from starting with a digit, which bus names
    // forbid.
    if (!m_connection.registerService(kService + ".Instance" + QString::number(::getpid())))
        return false;
    // The short name goes to the first instance that asks and stays with it. The result is not
    // tested: a later instance runs on and is reached by its process number.
    m_connection.interface()->registerService(kService, QDBusConnectionInterface::DontQueueService,
                                              QDBusConnectionInterface::DontAllowReplacement);
    return true;
}

// Asks the bus, not the caller, for the user id behind the sender's name. A caller that has
// already left gives no valid answer and is refused like a foreign user.
bool CAutomationBus::Admit(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString caller = message.service();
    const auto uid = connection.interface()->serviceUid(caller);
    if (!uid.isValid() || uid.value() != ::getuid()) {
        connection.send(message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", "Not our user"));
        return false;
    }
    // The set and the watcher's list hold the same names; CallerGone takes a name out of both.
    if (!m_callers.contains(caller)) {
        m_callers.insert(caller);
        m_watcher->addWatchedService(caller);
    }
    return true;
}

void CAutomationBus::CallerGone(const QString& name)
{
    m_watcher->removeWatchedService(name);
    m_callers.remove(name);
    // Of two callers the first to leave ends here, and the wait and the instance go on for the
    // other.
    if (!m_callers.isEmpty())
        return;
    HostWait.Cancel();
    // A visible window still belongs to the user and stays open. A hidden one without callers
    // could no longer be reached, so it gets the exit command.
    if (!m_frame.isVisible())
        UiSink().Post(UiTarget::Frame, WM_COMMAND, ID_EXIT);
}
