// Statement documents of 1,000 and 10,000 movements.
//
// The reference measured in the same run is the 1,000-movement statement itself: the 10,000-movement one should
// cost at most 12 times as much (linear growth with some slack). Each size is the best of a few runs, so another
// program's burst of work on the machine does not count against the document.

#include "features/customers/statementpdfservice.h"

#include <QDateTime>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using marqen::customers::AccountStatement;
using marqen::customers::StatementMovement;
using marqen::customers::StatementPdfService;
using Clock = std::chrono::steady_clock;

AccountStatement statementOf(int movements)
{
    const QDateTime from(QDate(2020, 1, 1), QTime(0, 0));
    std::vector<StatementMovement> list;
    list.reserve(size_t(movements));
    for (int i = 0; i < movements; ++i) {
        StatementMovement m;
        m.entryId = QStringLiteral("e%1").arg(i, 6, 10, QLatin1Char('0'));
        // References as the ledger gives them: an id when the invoice has no number.
        m.reference = QStringLiteral("3f2a9c1e-7b44-4d0e-9a61-%1").arg(i, 12, 10, QLatin1Char('0'));
        m.occurredAt = from.addSecs(qint64(i) * 3600);
        const bool charge = i % 3 != 0;
        m.description = charge ? QStringLiteral("فاتورة بيع") : QStringLiteral("دفعة نقدية");
        m.amountMinor = charge ? 125050 + i : -(200000 + i);
        list.push_back(std::move(m));
    }
    return AccountStatement(from, std::move(list), from.addSecs(qint64(movements) * 3600));
}

struct Result
{
    double seconds = 0;
    qsizetype bytes = 0;
};

Result best(const AccountStatement &statement, int runs)
{
    const StatementPdfService service;
    Result result{1e9, 0};
    for (int r = 0; r < runs; ++r) {
        const auto start = Clock::now();
        const QByteArray pdf = service.generate(QStringLiteral("محمد علي"), QStringLiteral("01001234567"), statement, true);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        result.seconds = std::min(result.seconds, seconds);
        result.bytes = pdf.size();
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const AccountStatement small = statementOf(1000);
    const AccountStatement large = statementOf(10000);
    (void)best(small, 1); // fonts loaded, caches warm

    const Result r1 = best(small, 5);
    const Result r10 = best(large, 3);
    const double perSmall = r1.seconds / 1000 * 1e6;
    const double perLarge = r10.seconds / 10000 * 1e6;
    const double ratio = r10.seconds / r1.seconds;
    std::printf("documents: statement PDF, best of runs\n");
    std::printf("  1,000 movements   %8.1f ms  %6.1f us/movement  %8lld bytes\n", r1.seconds * 1e3, perSmall,
                static_cast<long long>(r1.bytes));
    std::printf("  10,000 movements  %8.1f ms  %6.1f us/movement  %8lld bytes\n", r10.seconds * 1e3, perLarge,
                static_cast<long long>(r10.bytes));
    std::printf("  10,000 / 1,000 = %.2fx (target: at most 12x) %s\n", ratio, ratio <= 12 ? "ok" : "OVER TARGET");
    return 0;
}
