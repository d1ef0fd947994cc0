// Product photo compression against Debian's cwebp on the same 4000 x 3000 JPEG.
//
// Both sides start from the JPEG file's bytes and end with a 960 x 720 WebP at quality 80.
// Ours is timed in process (the work a worker thread does); cwebp is timed as a process,
// which adds its start-up of a few milliseconds. Peak memory of each is the maximum resident
// set of a child process, read with wait4; ours is also given net of a child that only loads
// the same libraries and reads the file.

#include "core/documents/productimageservice.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using marqen::documents::ProductImageService;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;

// Lattice noise at one scale: random values every `cell` pixels, blended smoothly between.
class ValueNoise
{
public:
    ValueNoise(int width, int height, int cell, std::mt19937 &random)
        : m_cell(cell), m_columns(width / cell + 2), m_values(size_t(m_columns * (height / cell + 2)))
    {
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (float &v : m_values)
            v = value(random);
    }

    [[nodiscard]] float at(int x, int y) const
    {
        const int cx = x / m_cell;
        const int cy = y / m_cell;
        const float fx = smooth(float(x % m_cell) / float(m_cell));
        const float fy = smooth(float(y % m_cell) / float(m_cell));
        const auto v = [this](int col, int row) { return m_values[size_t(row * m_columns + col)]; };
        const float top = v(cx, cy) + (v(cx + 1, cy) - v(cx, cy)) * fx;
        const float bottom = v(cx, cy + 1) + (v(cx + 1, cy + 1) - v(cx, cy + 1)) * fx;
        return top + (bottom - top) * fy;
    }

private:
    static float smooth(float t) { return t * t * (3 - 2 * t); }

    int m_cell;
    int m_columns;
    std::vector<float> m_values;
};

// Smooth lighting, a few textured objects with soft edges, texture at several scales and
// sensor-like grain: compresses and shrinks like a photo of a product on a table.
QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(2024);
    std::normal_distribution<float> grain(0.0f, 5.0f);
    const ValueNoise coarse(width, height, 96, random);
    const ValueNoise medium(width, height, 24, random);
    const ValueNoise fine(width, height, 6, random);
    struct Blob
    {
        float x, y, radius, r, g, b;
    };
    const std::vector<Blob> blobs = {{0.30f, 0.45f, 0.18f, 200, 60, 40},
                                     {0.65f, 0.55f, 0.22f, 40, 120, 190},
                                     {0.50f, 0.80f, 0.12f, 230, 210, 90}};
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const float fy = float(y) / float(height);
        for (int x = 0; x < width; ++x) {
            const float fx = float(x) / float(width);
            const float texture = 30 * coarse.at(x, y) + 18 * medium.at(x, y) + 10 * fine.at(x, y);
            float r = 150 + 60 * fx - 40 * fy + texture;
            float g = 140 + 30 * std::sin(6.0f * fx) + 20 * fy + 0.8f * texture;
            float b = 120 + 50 * fy + 0.6f * texture;
            for (const Blob &blob : blobs) {
                const float d = std::hypot(fx - blob.x, fy - blob.y) / blob.radius;
                const float w = std::clamp(4.0f * (1.0f - d), 0.0f, 1.0f);
                const float stripes = 25 * std::sin(float(x + 2 * y) * 0.35f);
                r += (blob.r + stripes - r) * w;
                g += (blob.g + stripes - g) * w;
                b += (blob.b + stripes - b) * w;
            }
            const auto channel = [&](float v) { return std::clamp(int(v + grain(random)), 0, 255); };
            line[x] = qRgb(channel(r), channel(g), channel(b));
        }
    }
    return image;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct ChildRun
{
    bool ok = false;
    double milliseconds = 0;
    long peakKiB = 0;
};

// Runs a program to completion; its time and its peak resident set come back.
ChildRun runChild(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    ChildRun run;
    run.milliseconds = millisecondsSince(start);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QSize webpSize(const QByteArray &webp)
{
    QByteArray copy = webp;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "webp").size();
}

QSize webpFileSize(const QString &path)
{
    return QImageReader(path, "webp").size();
}

int childMode(const QString &mode, const QString &path)
{
    const QByteArray input = readFile(path);
    if (input.isEmpty())
        return 2;
    if (mode == QLatin1String("--child-baseline")) {
        // Same libraries loaded, same input held, one tiny decode: everything but the work.
        (void)ProductImageService::resample(QImage(2, 2, QImage::Format_RGBA8888), {1, 1});
        return 0;
    }
    try {
        const QByteArray output = ProductImageService::compressNow(input);
        return output.isEmpty() ? 3 : 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "compress failed: %s\n", error.what());
        return 4;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1].startsWith(QLatin1String("--child-")))
        return childMode(args[1], args[2]);

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString inputPath = dir.filePath(QStringLiteral("photo.jpg"));
    const QString referencePath = dir.filePath(QStringLiteral("reference.webp"));

    std::printf("bench/photo: product photo compression, 4000 x 3000 JPEG -> 960 x 720 WebP q80\n");
    {
        QImageWriter writer(inputPath, "jpeg");
        writer.setQuality(90);
        if (!writer.write(photoLike(4000, 3000))) {
            std::fprintf(stderr, "could not write the test photo\n");
            return 1;
        }
    }
    const QByteArray input = readFile(inputPath);
    std::printf("input: %s, %lld bytes\n", qPrintable(inputPath), static_cast<long long>(input.size()));

    // Ours, in process: one warm-up, then the median of the runs.
    QByteArray ours;
    std::vector<double> ourTimes;
    try {
        ours = ProductImageService::compressNow(input);
        for (int i = 0; i < kRuns; ++i) {
            const auto start = Clock::now();
            ours = ProductImageService::compressNow(input);
            ourTimes.push_back(millisecondsSince(start));
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "compress failed: %s\n", error.what());
        return 1;
    }

    // Reference: cwebp as a process, same warm-up and run count.
    const std::vector<std::string> cwebp = {"cwebp",  "-quiet", "-q",
                                            "80",     "-resize", "960",
                                            "720",    inputPath.toStdString(),
                                            "-o",     referencePath.toStdString()};
    std::vector<double> referenceTimes;
    long referencePeak = 0;
    if (!runChild(cwebp).ok) {
        std::fprintf(stderr, "cwebp failed or is missing (Debian package webp)\n");
        return 1;
    }
    for (int i = 0; i < kRuns; ++i) {
        const ChildRun run = runChild(cwebp);
        if (!run.ok) {
            std::fprintf(stderr, "cwebp failed\n");
            return 1;
        }
        referenceTimes.push_back(run.milliseconds);
        referencePeak = std::max(referencePeak, run.peakKiB);
    }

    // Peak memory of ours in a fresh process, and of a process that does everything but the work.
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const ChildRun oursChild = runChild({self, "--child-compress", inputPath.toStdString()});
    const ChildRun baselineChild = runChild({self, "--child-baseline", inputPath.toStdString()});
    if (!oursChild.ok || !baselineChild.ok) {
        std::fprintf(stderr, "child measurement failed\n");
        return 1;
    }

    // Where the time goes: libjpeg decoding the whole photo against decoding it at 1/4 scale,
    // which is what lets ours skip most of the decoding work.
    const auto decodeTime = [&input](QSize scaled) {
        std::vector<double> times;
        for (int i = 0; i < 3; ++i) {
            QByteArray copy = input;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "jpeg");
            if (scaled.isValid())
                reader.setScaledSize(scaled);
            const auto start = Clock::now();
            const QImage image = reader.read();
            times.push_back(millisecondsSince(start));
        }
        return median(times);
    };
    const double fullDecode = decodeTime(QSize());
    const double quarterDecode = decodeTime(QSize(1000, 750));

    const QSize ourSize = webpSize(ours);
    const QSize referenceSize = webpFileSize(referencePath);
    const double ourMedian = median(ourTimes);
    const double referenceMedian = median(referenceTimes);
    const double ratio = ourMedian / referenceMedian;

    std::printf("%-34s %10s %10s %12s %10s\n", "", "median ms", "min ms", "output", "size");
    std::printf("%-34s %10.1f %10.1f %12lld %4dx%-5d\n", "ours (ProductImageService)", ourMedian,
                *std::min_element(ourTimes.begin(), ourTimes.end()),
                static_cast<long long>(ours.size()), ourSize.width(), ourSize.height());
    std::printf("%-34s %10.1f %10.1f %12lld %4dx%-5d\n", "reference (cwebp -q 80 -resize)",
                referenceMedian, *std::min_element(referenceTimes.begin(), referenceTimes.end()),
                static_cast<long long>(QFile(referencePath).size()), referenceSize.width(),
                referenceSize.height());
    std::printf("ratio ours / reference: %.2f (target at most 1.50) -> %s\n", ratio,
                ratio <= 1.5 ? "met" : "MISSED");
    std::printf("ours as a fresh process (start-up included): %.1f ms\n", oursChild.milliseconds);
    std::printf("JPEG decoding alone: full 4000x3000 %.1f ms, at 1/4 scale 1000x750 %.1f ms\n",
                fullDecode, quarterDecode);
    std::printf("peak memory: ours %ld KiB in a fresh process (%ld KiB above a process that only "
                "loads the libraries and reads the file), cwebp %ld KiB\n",
                oursChild.peakKiB, oursChild.peakKiB - baselineChild.peakKiB, referencePeak);
    return 0;
}
