// snapshot: update-checking widths=400,1280 height=800 settle=400 params={"phase":"checking"}
// snapshot: update-downloading widths=400,1280 height=800 settle=400 params={"phase":"downloading"}
// snapshot: update-floor widths=400,1280 height=800 settle=400 params={"phase":"floor"}
// snapshot: update-retry widths=400,1280 height=800 settle=400 params={"phase":"retry"}
// snapshot: update-verifying widths=400,1280 height=800 settle=400 params={"phase":"verifying"}
// snapshot: update-installing widths=400,1280 height=800 settle=400 params={"phase":"installing"}
// snapshot: update-error widths=400,1280 height=800 settle=400 params={"phase":"error"}
// snapshot: update-integrity widths=400,1280 height=800 settle=400 params={"phase":"integrity"}
import QtQuick
import Veloma.Update

// The update page in one phase (params.phase: checking, downloading, floor, retry, verifying,
// installing, error, integrity).
Item {
    id: scene
    property var fixtures
    property var params: ({})

    readonly property var views: ({
        "checking": [UpdateScreenState.Checking, 0, 0, "", 0, ""],
        "downloading": [UpdateScreenState.Downloading, 14837000, 40120000, "2.4 MB/s", 0, ""],
        "floor": [UpdateScreenState.Downloading, 300000, 40120000, "812.5 KB/s", 0, ""],
        "retry": [UpdateScreenState.Downloading, 0, 0, "", 1, ""],
        "verifying": [UpdateScreenState.Verifying, 40120000, 40120000, "2.4 MB/s", 0, ""],
        "installing": [UpdateScreenState.Installing, 40120000, 40120000, "2.4 MB/s", 0, ""],
        "error": [UpdateScreenState.Error, 0, 0, "", 2, "Erro no servidor: Servidor retornou 503"],
        "integrity": [UpdateScreenState.Error, 0, 0, "", 0,
                      "A verificacao de integridade falhou. O arquivo pode estar corrompido."]
    })

    UpdateScreen {
        id: screen
        anchors.fill: parent
        autoStart: false
        info: ({ "version": "1.5.0", "currentVersion": "1.4.2",
                 "downloadUrl": "https://downloads.example/Veloma_Setup.exe" })
    }

    Component.onCompleted: {
        const v = views[scene.params && scene.params.phase ? scene.params.phase : "downloading"]
        screen.controller.showPreview(v[0], v[1], v[2], v[3], v[4], v[5])
    }
}
