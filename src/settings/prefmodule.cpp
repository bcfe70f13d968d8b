#include "prefmodule.h"

#include "app/module1.h"

SettingsRecord prefModule;

void setDefaultPrefs()
{
    prefModule.Window1Top = 70;
    prefModule.Window1Left = 10;
    prefModule.RGBcolor = QStringLiteral("0,0,0");
    prefModule.MyFontBold = QStringLiteral("True");
    prefModule.MyFontSize = QStringLiteral("Normal");
    Module1.AOnscreenTime = 5000;
    Module1.BOnScreenTime = 2000;
    Module1.PeriodBetweenFlashes = 10000;
    Module1.RandomSeqMode = QStringLiteral("Random");
}

void loadPrefs()
{
    setDefaultPrefs();
}
