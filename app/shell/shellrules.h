#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace marqen::app {

// The decisions of the navigation shell: which shell a width gets, what is highlighted, what the sidebar and
// the "More" page offer. Texts are keys of FrameTexts.
class ShellRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList sidebarEntries READ sidebarEntries CONSTANT)
    Q_PROPERTY(QVariantList businessTiles READ businessTiles CONSTANT)
    Q_PROPERTY(QVariantList accountTiles READ accountTiles CONSTANT)
    // "Marqen 0.1.0 (12)": the program's version and build number.
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)

public:
    // The home shell's tabs; the one place their numbers are written (routes, bars, "More" tiles, bodies).
    enum Tab { HomeTab = 0, CustomersTab, InvoicesTab, PaymentsTab, SettingsTab, ProductsTab, MoreTab };
    Q_ENUM(Tab)
    static constexpr int kLastTab = MoreTab;
    enum class LayoutClass { Narrow, Medium, Wide };
    Q_ENUM(LayoutClass)
    enum class BottomItem { None, Invoices, More };
    Q_ENUM(BottomItem)
    // What a tile of the "More" page does besides selecting its tab.
    enum class TileAction { SelectTab, Help, About };
    Q_ENUM(TileAction)

    static constexpr int kMediumWidth = 600;
    static constexpr int kWideWidth = 1024;

    using QObject::QObject;

    // Wide from 1024 logical pixels, medium from 600, narrow below.
    Q_INVOKABLE static marqen::app::ShellRules::LayoutClass layoutClass(qreal width);
    Q_INVOKABLE static bool isNarrow(qreal width) { return layoutClass(width) == LayoutClass::Narrow; }
    // The bottom bar's highlighted item: "فواتيري" on tab 2, "المزيد" on tab 6, nothing otherwise.
    Q_INVOKABLE static marqen::app::ShellRules::BottomItem bottomHighlight(int tab);
    // The body a tab number shows (unknown numbers show the home overview).
    Q_INVOKABLE static int bodyForTab(int tab);
    // A tile of the "More" page: a third of the width less 16.
    Q_INVOKABLE static qreal moreTileWidth(qreal width);
    // The title key of a tab's body.
    Q_INVOKABLE static QString tabTitleKey(int tab);
    // The title key of a route that opens a page of its own.
    Q_INVOKABLE static QString routeTitleKey(const QString &route);

    // {tab, textKey, icon} in the sidebar's order; no entry for the "More" tab.
    [[nodiscard]] static QVariantList sidebarEntries();
    // {textKey, icon, tab, action} of the two sections of the "More" page.
    [[nodiscard]] static QVariantList businessTiles();
    [[nodiscard]] static QVariantList accountTiles();
    [[nodiscard]] static QString versionLine();
    // The line for a version and build; "Marqen 1.0.5" while the version is not known.
    [[nodiscard]] static QString versionLine(const QString &version, const QString &build);
};

} // namespace marqen::app
