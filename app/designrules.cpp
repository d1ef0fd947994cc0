/*
 * Answers the layout questions that QML asks, from widths and the thresholds and constants
 * declared with the class. Every function is static and keeps no state, so a binding reads the
 * same answer for the same inputs. The date helpers hand off to LocalDay or format the date
 * directly.
 */
#include "app/designrules.h"

#include "core/base/localday.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace marqen::app {

bool DesignRules::narrowWindow(qreal windowWidth)
{
    return windowWidth < kNarrowBelow;
}

QUrl DesignRules::iconUrl(const QString &name)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Marqen/App/icons/%1.svg").arg(name));
}

// A count of zero or below counts as one block, and the result never goes below 0; 1000 wide, 3
// blocks, gap 14 gives (1000 − 28) / 3 = 324.
qreal DesignRules::shareWidth(qreal width, int count, qreal gap)
{
    const int n = std::max(count, 1);
    return std::max<qreal>(0, (width - (n - 1) * gap) / n);
}

int DesignRules::statsColumns(qreal gridWidth, int cardCount, bool narrowWindow)
{
    // A narrow window at least 280 wide puts exactly three cards in one row of 3; any other card
    // count gets 2 columns.
    if (narrowWindow && gridWidth >= 280)
        return cardCount == 3 ? 3 : 2;
    // From 1100 on, all cards share one row, so 5 cards give 5 columns; 0 cards still give 1.
    if (gridWidth >= 1100)
        return std::max(cardCount, 1);
    if (gridWidth >= 650)
        return 3;
    if (gridWidth >= 400)
        return 2;
    return 1;
}

qreal DesignRules::statsCardWidth(qreal gridWidth, int columns)
{
    return shareWidth(gridWidth, columns, kStatsSpacing);
}

bool DesignRules::tableStacked(qreal windowWidth)
{
    return narrowWindow(windowWidth);
}

qreal DesignRules::tableWidth(qreal available, qreal minimum)
{
    return std::max(available, minimum);
}

qreal DesignRules::choiceBoxWidth(qreal longestChoice)
{
    // 12 before the text, 32 after it for the arrow, 12 to spare.
    return std::ceil(std::max(longestChoice, qreal(0))) + 56;
}

qreal DesignRules::listWidth(qreal available)
{
    // A negative width gives 0; anything above 760 is capped at 760.
    return std::clamp(available, qreal(0), kListMaxWidth);
}

qreal DesignRules::roomBelowList(qreal buttonHeight, qreal buttonMargin)
{
    // Negative inputs count as 0; a 56-high button with a 16 margin needs 56 + 32 = 88.
    return std::max(buttonHeight, qreal(0)) + 2 * std::max(buttonMargin, qreal(0));
}

bool DesignRules::formColumnsSideBySide(qreal width, bool compact)
{
    // Compact forms go side by side from 280, other forms from 400.
    return width >= (compact ? 280 : 400);
}

qreal DesignRules::formFieldWidth(qreal width, int fieldCount, bool sideBySide)
{
    return sideBySide ? shareWidth(width, fieldCount, kFormColumnSpacing) : std::max<qreal>(0, width);
}

bool DesignRules::formFrameFullPage(qreal availableWidth)
{
    return availableWidth < kNarrowBelow;
}

bool DesignRules::panelTitleInline(qreal barWidth)
{
    return barWidth >= 260;
}

bool DesignRules::headerInline(qreal headerWidth)
{
    return headerWidth >= 1000;
}

QString DesignRules::avatarInitials(const QString &name)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // Splitting on runs of white space and skipping empty parts turns "  Ali  Hassan Omar" into "A
    // H", and a blank name into an empty text.
    const QStringList parts = name.trimmed().split(whiteSpace, Qt::SkipEmptyParts);
    QStringList initials;
    for (const QString &part : parts.mid(0, 2)) {
        // A letter outside the basic plane is two UTF-16 units; keep it whole.
        const qsizetype length = part.size() > 1 && part.at(0).isHighSurrogate() ? 2 : 1;
        initials << part.left(length);
    }
    return initials.join(QLatin1Char(' '));
}

QString DesignRules::designDate(QDate date)
{
    return base::LocalDay::shown(date);
}

QString DesignRules::dashDate(QDate date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString DesignRules::designDateMs(qint64 msSinceEpoch)
{
    return base::LocalDay::shownMs(msSinceEpoch);
}

QString DesignRules::dashDateMs(qint64 msSinceEpoch)
{
    return dashDate(QDateTime::fromMSecsSinceEpoch(msSinceEpoch).date());
}

QColor DesignRules::mobileStatLabelColor(const QColor &tile, const QColor &red, const QColor &redLabel,
                                         const QColor &muted)
{
    // rgb() leaves alpha out, so a tile that differs from red only in transparency still counts as
    // red.
    return tile.rgb() == red.rgb() ? redLabel : muted;
}

QColor DesignRules::mobileStatValueColor(const QColor &tile, bool large, const QColor &blue, const QColor &blueValue)
{
    return !large && tile.rgb() == blue.rgb() ? blueValue : tile;
}

int DesignRules::pageMargin(qreal windowWidth)
{
    return narrowWindow(windowWidth) ? kNarrowPageMargin : kPageMargin;
}

} // namespace marqen::app
