// The game's calls into the Android host layer (promotion button and popup, full-screen ad, language,
// share sheet) and the banner's view scaling. Static operations only; without a host they do nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class demoClass {
public:
    demoClass() = delete;

    /// Nothing to do on this host: promotion loads on the Java side.
    static void LoadORBPromotion();
    /// Nothing to do on this host: the banner is the Java side's own.
    static void Initialize_AdmobBanner();
    /// tumblewick.showMore(): shows the host's promotion button.
    static void ORBPromotion_ShowMoreButton();
    /// tumblewick.hideMore(): hides it.
    static void ORBPromotion_HideMoreButton();
    /// tumblewick.mainScreenTrue() / mainScreenFalse(): whether the host's home-screen popup may show.
    static void ORBPromotion_ShowHomeScreenPopup(bool show);
    /// tumblewick.getInstance(): the home screen's back key.
    static void ORBPromotion_GetInstance();
    /// A full-screen ad, through the application object.
    static void ShowFullScreenAd();
    /// tumblewick.call_multilang(String): the language number as decimal text.
    static void My_LanguageCodeIs(int id);
    /// AndroidJNI.SaveImageAndroidJNI("Image_Save.png"): hands the saved picture to the share sheet.
    /// Without a host, the handler below hears the picture's full path.
    static void Open_Share_Sheet();
    /// Who is told where a shared picture went when there is no host to share it (the desktop runner).
    static void setShareWithoutHostHandler(std::function<void(const std::string& path)> handler);

    /// Applies ScalePixels to the running scene: anchors it at the edge away from the banner and
    /// shrinks it vertically in 0.5 s; stores the new "Scale_Ratio".
    static void ScaleMyView_Global();
    /// The banner report: reads the percentage, sets ScalePixels and applies it. Engine thread only.
    static void ScaleMyView(std::string_view text);
    /// The percentage as the host sends it: blanks, a sign, digits; no digits gives 0; a number beyond
    /// the int range is clamped to it.
    static int ParseScaleText(std::string_view text);

    /// Set by the application object, which owns the full-screen ad; nothing happens while unset.
    static void setFullScreenAdHandler(std::function<void()> handler);
};
