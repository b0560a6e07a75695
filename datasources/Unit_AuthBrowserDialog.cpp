#include "Unit_AuthBrowserDialog.h"

#include "Unit_AuthBrowserModule.h"

#include "https/Unit_CodeSignature.h"
#include "logging/Unit_LogCategories.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPointer>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

// Qt Gui's setter of the context all OpenGL contexts share (exported, though not in its public
// headers): what QGuiApplication calls at start when told to share contexts.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* aContext);

namespace {

// The browser's module once loaded, or why it could not be.
struct TBrowserModule {
    TCreateAuthBrowserDialogFunction mCreate = nullptr;
    QString mError;
};

QString LoadFailure(const QString& aPath, const QString& aWhy) {
    return aPath + QStringLiteral(": ") + aWhy;
}

// Qt WebEngine draws through a context shared with the program's windows, and crashes making its
// first profile without one. Linked into the program, it has the application make that context at
// start; loaded late, it is made here, just before the module, the way the application would.
void PrepareBrowserGraphics() {
    if (QOpenGLContext::globalShareContext())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        qCWarning(lcVoxDatasources, "No OpenGL context for the in-app browser: it draws without one");
    qt_gl_set_global_share_context(context);
}

// Loads the module from the program's own folder only, and only when it carries an accepted
// signature; like the HTTPS library, it is loaded through the descriptor that was checked, so the file
// cannot be swapped in between. It is never unloaded: the windows it makes run its code.
TBrowserModule LoadBrowserModule() {
    TBrowserModule module;
    const QString path = ExecutableFolderPath() + QString::fromLatin1(cAuthBrowserModuleFileName);
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        module.mError = LoadFailure(path, QString::fromLocal8Bit(std::strerror(errno)));
        return module;
    }
    const TCodeSignatureCheck check = CheckDescriptorSignature(fd, path + QStringLiteral(".p7s"));
    if (!check.mValid) {
        module.mError = LoadFailure(path, QStringLiteral("invalid signature: ") + check.mError);
    } else if (!AcceptedSignerNames().contains(check.mSignerName)) {
        module.mError =
            LoadFailure(path, QStringLiteral("signed by \"%1\", who is not accepted").arg(check.mSignerName));
    } else {
        const QByteArray fdPath = "/proc/self/fd/" + QByteArray::number(fd);
        PrepareBrowserGraphics();
        if (void* handle = dlopen(fdPath.constData(), RTLD_NOW | RTLD_LOCAL)) {
            module.mCreate =
                reinterpret_cast<TCreateAuthBrowserDialogFunction>(dlsym(handle, cAuthBrowserFactoryName));
            if (!module.mCreate) {
                module.mError = LoadFailure(
                    path, QStringLiteral("no entry point %1").arg(QLatin1String(cAuthBrowserFactoryName)));
                dlclose(handle);
            }
        } else {
            module.mError = LoadFailure(path, QString::fromLocal8Bit(dlerror()));
        }
    }
    close(fd);
    return module;
}

const TBrowserModule& BrowserModule() {
    static const TBrowserModule module = [] {
        TBrowserModule loaded = LoadBrowserModule();
        if (!loaded.mError.isEmpty())
            qCWarning(lcVoxDatasources, "The in-app browser could not be loaded: %s",
                      qUtf8Printable(loaded.mError));
        return loaded;
    }();
    return module;
}

// Stands in for the browser when it cannot be made: says so and closes without reaching any address,
// so the page reports the sign-in as not done, as it does when the user closes the browser.
class TAuthBrowserUnavailableDialog : public IAuthBrowserDialog {
public:
    TAuthBrowserUnavailableDialog(QWidget* aOwner, std::function<QString(const QString&)> aTranslate)
        : mOwner(aOwner)
        , mTranslate(std::move(aTranslate)) {}

    void SetCaption(const QString& aCaption) override { mCaption = aCaption; }
    void SetMessage(const QString&) override {}
    void SetRedirectTest(TOAuthRedirectTest) override {}
    void SetOnAfterRedirect(TOAuthClientFormRedirectEvent) override {}
    void ShowModalWithURL(const QString&) override {
        QMessageBox::critical(
            mOwner, mCaption,
            Translate(QStringLiteral("The sign-in window could not be opened: the program's "
                                     "browser component is missing or damaged. Reinstalling the "
                                     "program should mend it.")));
    }

private:
    QString Translate(const QString& aText) const { return mTranslate ? mTranslate(aText) : aText; }

    QPointer<QWidget> mOwner;
    std::function<QString(const QString&)> mTranslate;
    QString mCaption;
};

} // namespace

std::unique_ptr<IAuthBrowserDialog>
CreateAuthBrowserDialog(QWidget* aOwner, std::function<QString(const QString&)> aTranslate) {
    if (const TCreateAuthBrowserDialogFunction create = BrowserModule().mCreate) {
        if (IAuthBrowserDialog* dialog = create(aOwner))
            return std::unique_ptr<IAuthBrowserDialog>(dialog);
        qCWarning(lcVoxDatasources, "The in-app browser could not make its window");
    }
    return std::make_unique<TAuthBrowserUnavailableDialog>(aOwner, std::move(aTranslate));
}
