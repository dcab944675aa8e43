// The About dialog (product texts of the version block, the system description, one link)
// and the support dialog (two links) of the Help menu. Nothing they show is stored.
#pragma once

#include <QDialog>
#include <QFont>

class CStaticLink;

class CDlgAbout : public QDialog {
public:
    explicit CDlgAbout(QWidget* owner);
    CStaticLink* Link() const { return m_wndLink; }

private:
    CStaticLink* m_wndLink = nullptr;
    QFont m_fontLarge;
    QFont m_fontSmall;
};

class CDlgSupport : public QDialog {
public:
    explicit CDlgSupport(QWidget* parent);

private:
    CStaticLink* m_wndLink1 = nullptr;
    CStaticLink* m_wndLink2 = nullptr;
};

void RunAboutDialog(QWidget* owner);
void RunSupportDialog(QWidget* centreOver);
