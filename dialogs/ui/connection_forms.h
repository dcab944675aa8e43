// The controls of the connection settings, shared by the settings dialogs and the wizard's
// settings pages, which name them by their own control ids: the model and code page lists,
// the associated printer, and the fields of each transport. A form loads settings, shows
// and enables its controls by the session kind, and reads them back checked.
#pragma once

#include "dialogs/connection_settings.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// A click on `browse` runs the file-open dialog of `command` (core/session_dialogs.h) and
// puts the chosen path into `edit`.
void BrowseIntoEdit(QPushButton* browse, QLineEdit* edit, unsigned command);

// The associated printer's check box, file edit, browse button and label (ids 5246, 5163,
// 5164, 5062 everywhere): shown for display sessions, the file enabled while checked.
class AssociatedPrinterControls : public QWidget {
    Q_OBJECT
public:
    explicit AssociatedPrinterControls(QWidget* parent);
    void Load(const AssociatedPrinterChoice& choice, bool display);
    AssociatedPrinterChoice Read() const;

private:
    void Enable();
    QCheckBox* m_check;
    QLabel* m_label;
    QLineEdit* m_file;
    QPushButton* m_browse;
};

struct TnFormIds {
    unsigned model, codePage, hostName, port, deviceName, deviceLabel, tn3270e, responses, viaAssociate;
};
inline constexpr TnFormIds kTnDialogIds = {5133, 5141, 5131, 5136, 5139, 5138, 5134, 5213, 5186};
inline constexpr TnFormIds kTnPageIds = {1411, 5072, 1410, 1413, 1409, 1422, 1446, 5212, 5187};

struct SnaFormIds {
    unsigned model, codePage, luName, anyResource, phone, minutes;
};
inline constexpr SnaFormIds kSnaDialogIds = {5176, 5141, 5155, 5156, 5148, 5159};
inline constexpr SnaFormIds kSnaPageIds = {5177, 5072, 5071, 1102, 1417, 1430};

class TnSettingsForm : public QWidget {
    Q_OBJECT
public:
    TnSettingsForm(QWidget* parent, const TnFormIds& ids);
    void Load(const TnSettings& values, bool printer);
    // Nothing after a refused port: the user was told and the port has the focus.
    std::optional<TnSettings> Read() const;
    QLineEdit* HostName() const { return m_host; }
    QComboBox* Model() const { return m_model; }

private:
    void Enable();
    bool m_printer = false;
    QComboBox* m_model;
    QComboBox* m_codePage;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QLabel* m_deviceLabel;
    QLineEdit* m_device;
    QCheckBox* m_tn3270e;
    QCheckBox* m_responses;
    QCheckBox* m_viaAssociate;
    AssociatedPrinterControls* m_printerControls;
};

class SnaSettingsForm : public QWidget {
    Q_OBJECT
public:
    SnaSettingsForm(QWidget* parent, const SnaFormIds& ids);
    // `luNames`: the SNA client's LUs of the session kind.
    void Load(const SnaSettings& values, bool printer, const std::vector<std::string>& luNames);
    std::optional<SnaSettings> Read() const;

private:
    bool m_printer = false;
    QComboBox* m_model;
    QComboBox* m_codePage;
    QComboBox* m_lu;
    QCheckBox* m_anyResource;
    QLineEdit* m_phone;
    QLineEdit* m_minutes;
    AssociatedPrinterControls* m_printerControls;
};

// The names of the SNA client's LUs for a display or printer session: binds the client
// first, or reads its configuration again; none when it cannot be bound.
std::vector<std::string> SnaLuNames(bool printer);
