#include "Unit_AppResources.h"

#include "threads/Unit_BackgroundWork.h"

#include <QFile>
#include <QHash>
#include <QImage>

#include <condition_variable>
#include <mutex>
#include <optional>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void RegisterAppImages() {
    Q_INIT_RESOURCE(vox_app_images);
}

namespace {

QString PicturePath(const QString& aName) {
    return QStringLiteral(":/app/") + aName + QStringLiteral(".png");
}

struct TPrefetch {
    std::mutex mMutex;
    std::condition_variable mDecoded;
    QHash<QString, std::optional<QImage>> mImages; // empty while queued or being decoded
    QStringList mQueue;
    bool mDecoding = false;
};

TPrefetch& Prefetch() {
    static TPrefetch sPrefetch;
    return sPrefetch;
}

void DecodeQueued() {
    TPrefetch& prefetch = Prefetch();
    std::unique_lock lock(prefetch.mMutex);
    while (!prefetch.mQueue.isEmpty()) {
        const QString name = prefetch.mQueue.takeFirst();
        lock.unlock();
        QImage image;
        try {
            image = QImage(PicturePath(name));
        } catch (...) {
            // A null image: AppPixmap reads the file itself, as it would without the prefetch.
        }
        lock.lock();
        prefetch.mImages[name] = std::move(image);
        prefetch.mDecoded.notify_all();
    }
    prefetch.mDecoding = false;
}

// The prefetched picture of aName, waited for while it is being decoded; empty when it was never asked
// for or already handed out.
std::optional<QImage> TakePrefetched(const QString& aName) {
    TPrefetch& prefetch = Prefetch();
    std::unique_lock lock(prefetch.mMutex);
    if (!prefetch.mImages.contains(aName))
        return std::nullopt;
    prefetch.mDecoded.wait(lock, [&] { return prefetch.mImages.value(aName).has_value(); });
    return prefetch.mImages.take(aName);
}

} // namespace

void InitAppResources() {
    static const bool registered = [] {
        RegisterAppImages();
        return true;
    }();
    (void)registered;
}

QPixmap AppPixmap(const QString& aName) {
    InitAppResources();
    if (std::optional<QImage> image = TakePrefetched(aName); image && !image->isNull())
        return QPixmap::fromImage(std::move(*image));
    return QPixmap(PicturePath(aName));
}

void PrefetchAppPixmaps(const QStringList& aNames) {
    InitAppResources();
    TPrefetch& prefetch = Prefetch();
    std::lock_guard lock(prefetch.mMutex);
    for (const QString& name : aNames) {
        if (!prefetch.mImages.contains(name)) {
            prefetch.mImages.insert(name, std::nullopt);
            prefetch.mQueue.append(name);
        }
    }
    if (prefetch.mDecoding || prefetch.mQueue.isEmpty())
        return;
    prefetch.mDecoding = true;
    StartInBackground("Decoding pictures", DecodeQueued);
}
