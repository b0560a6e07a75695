// The in-app browser lives in a module that is loaded only when it carries an accepted signature. A
// module that is refused never runs, and a sign-in that asks for the browser gets a window that says
// so and reaches no address, so the page reports the sign-in as not done instead of crashing.
#include "Unit_AuthBrowserDialog.h"

#include "https/Unit_CodeSignature.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

TEST(AuthBrowserModule, ARefusedModuleGivesAMessageAndNoRedirect) {
    // The build signs the module with a development identity; accepting only another name refuses it.
    // The module is looked at once per process, so this process never accepts it.
    SetAcceptedSignerNames({QStringLiteral("Nobody Accepted")});
    std::unique_ptr<IAuthBrowserDialog> form = CreateAuthBrowserDialog(nullptr);
    ASSERT_TRUE(form);
    int reported = 0;
    form->SetCaption(QStringLiteral("Sign-in"));
    form->SetRedirectTest([&](const QString&) {
        ++reported;
        return true;
    });
    form->SetOnAfterRedirect([&](QObject*, const QString&, bool& aClose) {
        ++reported;
        aClose = true;
    });

    const auto shownBy = [](IAuthBrowserDialog& aForm) {
        QString shown;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->close();
            }
        });
        closer.start(10);
        aForm.ShowModalWithURL(QStringLiteral("https://vendor.example/oauth/authorize?client_id=x"));
        return shown;
    };
    const QString shown = shownBy(*form);
    EXPECT_TRUE(shown.contains(QStringLiteral("could not be opened"))) << shown.toStdString();
    EXPECT_EQ(reported, 0);

    // The message speaks the user's language.
    TVoxidraConfiguration2014Translator translator;
    translator.SetLanguageId(TVoxidraConfiguration2014Translator::kLanguageDutch);
    std::unique_ptr<IAuthBrowserDialog> dutch =
        CreateAuthBrowserDialog(nullptr, [&](const QString& aText) { return translator.Translate(aText); });
    EXPECT_EQ(shownBy(*dutch),
              QStringLiteral("Het aanmeldvenster kan niet worden geopend: het browseronderdeel van het "
                             "programma ontbreekt of is beschadigd. Installeer het programma opnieuw "
                             "om dit te herstellen."));
    SetAcceptedSignerNames(DefaultAcceptedSignerNames());
}
