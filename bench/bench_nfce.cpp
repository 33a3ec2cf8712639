// Receipt QR reading. BM_DecodeReceiptPhoto: a 1920 x 1440 photo of a receipt (noisy paper, the
// code tilted and scaled) searched for its code, from the decoded picture and from the JPEG file's
// bytes (file decoding and the worker-thread hop included). BM_CameraStream: a camera-sized
// (1280 x 720) stream at about 30 frames per second through NfeFrameScanner for three seconds, with
// no receipt in view so that every frame it takes is decoded; reports the UI thread's longest stall
// (the longest gap between ticks of a 1 ms timer beyond its interval) and the frames decoded.
// Arg 0 is the baseline without the scanner.

#include "data/nfe_frame_scanner.h"
#include "data/qr_reader.h"
#include "receipt_pictures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using namespace std::chrono_literals;
using namespace ReceiptPictures;

namespace {

QImage receiptPhoto()
{
    return photo(QSize(1920, 1440), {{receiptAddress(QStringLiteral("187,45")), {0.42, 0.58}, 420, 7}});
}

void BM_DecodeReceiptPhoto(benchmark::State& state)
{
    const QImage picture = receiptPhoto();
    for (auto _ : state) {
        const std::optional<NfeData> data = QrReader::readNfce(picture);
        if (!data || !data->hasTotal()) {
            state.SkipWithError("the receipt was not read");
            break;
        }
    }
}

void BM_ReadReceiptFile(benchmark::State& state)
{
    const QByteArray jpeg = fileBytes(receiptPhoto(), "JPEG", 80);
    for (auto _ : state) {
        const std::optional<NfeData> data = QCoro::waitFor(QrReader::readNfceFromBytes(jpeg));
        if (!data || !data->hasTotal()) {
            state.SkipWithError("the receipt was not read");
            break;
        }
    }
    state.counters["jpeg_kB"] = double(jpeg.size()) / 1024.0;
}

void BM_CameraStream(benchmark::State& state)
{
    QList<QImage> frames;
    for (quint32 seed = 1; seed <= 4; ++seed)
        frames << photo(QSize(1280, 720), {{kForeign, {0.5, 0.5}, 300, double(seed)}}, seed);

    // Arg 0: the same stream with nothing taking the frames, to tell the scanner's share from the
    // machine's own scheduling noise.
    const bool scanning = state.range(0) != 0;
    double longestStallMs = 0;
    int offered = 0;
    int decoded = 0;
    for (auto _ : state) {
        NfeFrameScanner scanner;
        QObject::connect(&scanner, &NfeFrameScanner::frameDone, [&] { ++decoded; });
        QTimer camera;
        camera.setTimerType(Qt::PreciseTimer);
        camera.setInterval(33);
        QObject::connect(&camera, &QTimer::timeout, [&] {
            const QImage& frame = frames.at(offered++ % frames.size());
            if (scanning)
                scanner.offer(frame);
        });
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QElapsedTimer sinceTick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestStallMs = std::max(longestStallMs, double(sinceTick.nsecsElapsed()) / 1e6 - 1.0);
            sinceTick.restart();
        });
        QEventLoop loop;
        QTimer::singleShot(3s, &loop, &QEventLoop::quit);
        camera.start();
        tick.start();
        sinceTick.start();
        loop.exec();
        camera.stop();
        tick.stop();
        // Let the last frame end before the scanner goes.
        while (scanner.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["ui_longest_stall_ms"] = longestStallMs;
    state.counters["frames_offered"] = offered;
    state.counters["frames_decoded"] = decoded;
}

} // namespace

BENCHMARK(BM_DecodeReceiptPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadReceiptFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CameraStream)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
