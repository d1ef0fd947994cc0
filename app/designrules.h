#pragma once

#include <QColor>
#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace marqen::app {

// The layout decisions of the design kit. Each is a pure function: the blocks bind to them and only lay out
// what they answer. Widths are in logical pixels.
class DesignRules final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal statsSpacing READ statsSpacing CONSTANT)
    Q_PROPERTY(qreal formColumnSpacing READ formColumnSpacing CONSTANT)
    // The widths the pages change their form at, by name (see the constants below).
    Q_PROPERTY(qreal narrowBelow READ narrowBelow CONSTANT)
    Q_PROPERTY(qreal roomyFieldFrom READ roomyFieldFrom CONSTANT)
    Q_PROPERTY(qreal overviewPickersWideFrom READ overviewPickersWideFrom CONSTANT)
    Q_PROPERTY(qreal detailColumnsFrom READ detailColumnsFrom CONSTANT)
    Q_PROPERTY(qreal overviewColumnsFrom READ overviewColumnsFrom CONSTANT)

public:
    // Below this window width a window is narrow: phone layout, stacked tables, full-page forms.
    static constexpr qreal kNarrowBelow = 600;
    // From this width a search or filter field gets its full width instead of a short one.
    static constexpr qreal kRoomyFieldFrom = 500;
    // From this window width the home overview's search and filter fields are wide.
    static constexpr qreal kOverviewPickersWideFrom = 760;
    // From this width a customer's page shows its panels side by side.
    static constexpr qreal kDetailColumnsFrom = 1050;
    // From this width the home overview shows its lists in two columns.
    static constexpr qreal kOverviewColumnsFrom = 1150;
    // A page's outer margin: narrow windows, wider ones.
    static constexpr int kNarrowPageMargin = 16;
    static constexpr int kPageMargin = 32;
    // Gap between figure cards and between their rows.
    static constexpr qreal kStatsSpacing = 14;
    // Gap between form fields side by side.
    static constexpr qreal kFormColumnSpacing = 20;
    // A list of cards is never wider than this, so that what a card shows at its two ends (a name, an amount) is
    // read in one glance on a wide window.
    static constexpr qreal kListMaxWidth = 760;

    using QObject::QObject;

    [[nodiscard]] static qreal statsSpacing() { return kStatsSpacing; }
    [[nodiscard]] static qreal formColumnSpacing() { return kFormColumnSpacing; }
    [[nodiscard]] static qreal narrowBelow() { return kNarrowBelow; }
    [[nodiscard]] static qreal roomyFieldFrom() { return kRoomyFieldFrom; }
    [[nodiscard]] static qreal overviewPickersWideFrom() { return kOverviewPickersWideFrom; }
    [[nodiscard]] static qreal detailColumnsFrom() { return kDetailColumnsFrom; }
    [[nodiscard]] static qreal overviewColumnsFrom() { return kOverviewColumnsFrom; }
    // The outer margin of a page in a window this wide.
    [[nodiscard]] Q_INVOKABLE static int pageMargin(qreal windowWidth);

    [[nodiscard]] Q_INVOKABLE static bool narrowWindow(qreal windowWidth);

    // The vendored icon of that name (a Material Symbols file name without ".svg").
    [[nodiscard]] Q_INVOKABLE static QUrl iconUrl(const QString &name);
    // Width of each of `count` blocks sharing `width` with `gap` between neighbours.
    [[nodiscard]] Q_INVOKABLE static qreal shareWidth(qreal width, int count, qreal gap);

    // Columns of a figure grid of `cardCount` cards, `gridWidth` wide; never below 1.
    [[nodiscard]] Q_INVOKABLE static int statsColumns(qreal gridWidth, int cardCount, bool narrowWindow);
    // Width of each card of a grid with `columns` columns; all cards of a grid are equally wide.
    [[nodiscard]] Q_INVOKABLE static qreal statsCardWidth(qreal gridWidth, int columns);

    // Rows become stacked label/value blocks instead of a table.
    [[nodiscard]] Q_INVOKABLE static bool tableStacked(qreal windowWidth);
    // A table fills the space it has but never squeezes below its minimum; it scrolls sideways instead.
    [[nodiscard]] Q_INVOKABLE static qreal tableWidth(qreal available, qreal minimum);
    // A drop-down as wide as its longest choice (`longestChoice` pixels of text), the room before the text and the
    // arrow after it included.
    [[nodiscard]] Q_INVOKABLE static qreal choiceBoxWidth(qreal longestChoice);
    // A list of cards fills the space it has up to its readable width.
    [[nodiscard]] Q_INVOKABLE static qreal listWidth(qreal available);
    // The room a list keeps below its last card so that a floating button over the list's foot covers none of it:
    // the button's height and its margin above and below.
    [[nodiscard]] Q_INVOKABLE static qreal roomBelowList(qreal buttonHeight, qreal buttonMargin);

    [[nodiscard]] Q_INVOKABLE static bool formColumnsSideBySide(qreal width, bool compact);
    // Width of one of `fieldCount` fields: equal shares when side by side, the full width when stacked.
    [[nodiscard]] Q_INVOKABLE static qreal formFieldWidth(qreal width, int fieldCount, bool sideBySide);
    // An entry form fills the page below 600 available pixels and is a dialog from 600 on.
    [[nodiscard]] Q_INVOKABLE static bool formFrameFullPage(qreal availableWidth);

    [[nodiscard]] Q_INVOKABLE static bool panelTitleInline(qreal barWidth);
    [[nodiscard]] Q_INVOKABLE static bool headerInline(qreal headerWidth);

    // First characters of the first two words, one space between them; empty for a blank name.
    [[nodiscard]] Q_INVOKABLE static QString avatarInitials(const QString &name);

    // "yyyy/MM/dd" and "yyyy-MM-dd"; an invalid date gives an empty text.
    [[nodiscard]] Q_INVOKABLE static QString designDate(QDate date);
    [[nodiscard]] Q_INVOKABLE static QString dashDate(QDate date);
    // The same for an instant in milliseconds since the epoch, read as a local calendar date.
    [[nodiscard]] Q_INVOKABLE static QString designDateMs(qint64 msSinceEpoch);
    [[nodiscard]] Q_INVOKABLE static QString dashDateMs(qint64 msSinceEpoch);

    // "عرض 6 من 14 عميل": how many records of a narrow list are shown.

    // A figure tile's label reads in the dark red when the tile is red, otherwise in the muted colour.
    [[nodiscard]] Q_INVOKABLE static QColor mobileStatLabelColor(const QColor &tile, const QColor &red,
                                                                 const QColor &redLabel, const QColor &muted);
    // A large tile shows its value in its colour; a small one too, except a blue tile, whose value reads in
    // `blueValue` (a pale blue value is hard to read at the small size).
    [[nodiscard]] Q_INVOKABLE static QColor mobileStatValueColor(const QColor &tile, bool large, const QColor &blue,
                                                                 const QColor &blueValue);
};

} // namespace marqen::app
