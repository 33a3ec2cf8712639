import QtQuick

// The application logo at a height of `size`; draws LogoFallback when the image cannot be loaded.
Item {
    id: logo
    property real size: 56
    property url source: "qrc:/veloma/images/logo_full.png"
    readonly property bool usingFallback: image.status !== Image.Ready && image.status !== Image.Loading
    // Width per unit of height (the asset's proportions, which the drawing shares), so a page can
    // keep the logo inside a narrow window.
    readonly property real aspect: 830 / 240

    implicitHeight: logo.size
    // While the image loads, the asset's proportions hold its place, so nothing moves when it arrives.
    implicitWidth: logo.usingFallback ? fallback.implicitWidth
                                      : (image.implicitHeight > 0 ? image.implicitWidth * logo.size / image.implicitHeight
                                                                   : logo.size * logo.aspect)
    Accessible.role: Accessible.Graphic
    Accessible.name: "Veloma"

    Image {
        id: image
        // A hidden logo (the narrow form's, on a wide page) is not decoded; a shown one is decoded
        // off the UI thread, so the first frame does not wait for it.
        source: logo.visible ? logo.source : ""
        asynchronous: true
        visible: !logo.usingFallback
        height: logo.size
        width: logo.implicitWidth
        sourceSize.height: Math.ceil(logo.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }

    LogoFallback {
        id: fallback
        visible: logo.usingFallback
        size: logo.size
    }
}
