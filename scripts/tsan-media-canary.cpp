// Two races of the kind the media import could have, run by scripts/tsan-media under the same
// suppressions and Qt wrappers as the tests: the run is only meaningful if both are reported.
// 1. A QThread's run() writes a counter that a slot on the main thread's event loop reads, with
//    Qt frames under both (the thread's start, the loop's dispatch).
// 2. A list appended to under a QReadWriteLock on a QThread and read without taking it.
#include <QCoreApplication>
#include <QList>
#include <QReadWriteLock>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

long counter = 0;
QReadWriteLock lock;
QList<int> listed;
std::atomic<bool> stop{false};

class Writer : public QThread
{
protected:
    void run() override
    {
        while (!stop.load(std::memory_order_relaxed)) {
            ++counter; // race 1
            QWriteLocker locked(&lock);
            listed.append(int(counter % 7));
            if (listed.size() > 64)
                listed.clear();
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Writer writer;
    writer.start();
    long seen = 0;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        seen += counter;         // race 1
        seen += listed.size();   // race 2: no lock
        if (++ticks == 20) {
            stop = true;
            app.quit();
        }
    });
    timer.start(1);
    app.exec();
    writer.wait();
    std::printf("canary %ld\n", seen);
    return 0;
}
