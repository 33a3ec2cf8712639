import QtQuick
import QtQuick.Window
import QtTest
import Veloma.Update

TestCase {
    id: testCase
    name: "UpdateScreen"
    when: windowShown
    width: 400
    height: 780

    Component {
        id: screenComponent
        UpdateScreen {
            width: 400
            height: 780
            autoStart: false
            info: ({ "version": "2.0.0", "currentVersion": "1.0.0",
                     "downloadUrl": "https://downloads.example/Veloma_Setup.exe" })
        }
    }

    Window {
        id: host
        width: 400
        height: 780
        visible: true
    }

    SignalSpy {
        id: laterSpy
        signalName: "laterRequested"
    }

    function findByText(item, text) {
        if (!item)
            return null
        if (item.visible && item.text === text)
            return item
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const found = findByText(kids[i], text)
            if (found)
                return found
        }
        if (item.contentItem && item.contentItem !== item) {
            const inContent = findByText(item.contentItem, text)
            if (inContent)
                return inContent
        }
        return null
    }

    function test_error_view_actions() {
        const screen = createTemporaryObject(screenComponent, host.contentItem)
        screen.controller.showPreview(UpdateScreenState.Error, 0, 0, "", 2,
                                       "Erro no servidor: Servidor retornou 503")
        verify(findByText(screen, "Falha na atualizacao"))
        verify(findByText(screen, "Erro no servidor: Servidor retornou 503"))
        const retry = findByText(screen, "Tentar Novamente")
        const site = findByText(screen, "Baixar do site")
        const later = findByText(screen, "Atualizar depois")
        verify(retry && site && later)
        compare(retry.Accessible.name, "Tentar Novamente")
        compare(later.Accessible.name, "Atualizar depois")
        laterSpy.target = screen
        laterSpy.clear()
        mouseClick(later)
        compare(laterSpy.count, 1)
    }

    function test_refused_update_offers_no_site() {
        const screen = createTemporaryObject(screenComponent, host.contentItem, {
            "info": { "version": "2.0.0", "currentVersion": "1.0.0",
                      "downloadUrl": "http://downloads.example/Veloma_Setup.exe" } })
        screen.controller.showPreview(UpdateScreenState.Error, 0, 0, "", 0,
            "A atualizacao foi recusada: o endereco de download nao usa conexao segura (https).")
        verify(findByText(screen, "A atualizacao foi recusada: o endereco de download nao usa conexao segura (https)."))
        verify(findByText(screen, "Atualizar depois"))
        compare(findByText(screen, "Baixar do site"), null)
    }

    function test_progress_box() {
        const screen = createTemporaryObject(screenComponent, host.contentItem)
        screen.controller.showPreview(UpdateScreenState.Downloading, 10, 0, "", 0)
        verify(findByText(screen, "Conectando..."))
        verify(findByText(screen, "Aguardando resposta do servidor"))
        verify(findByText(screen, "--"))
        screen.controller.showPreview(UpdateScreenState.Downloading, 1, 100, "812.5 KB/s", 1)
        compare(findByText(screen, "Conectando..."), null)
        verify(findByText(screen, "3%"))
        verify(findByText(screen, "Tentativa 2 de 3"))
        verify(findByText(screen, "812.5 KB/s"))
    }

    Component {
        id: stackedComponent
        // What lies beneath the page: it must never see the back key.
        Item {
            property int backs: 0
            property alias screen: inner
            width: 400
            height: 780
            Keys.onBackPressed: backs++
            UpdateScreen {
                id: inner
                anchors.fill: parent
                autoStart: false
            }
        }
    }

    function test_back_does_not_close() {
        const stack = createTemporaryObject(stackedComponent, host.contentItem)
        stack.screen.forceActiveFocus()
        keyClick(Qt.Key_Back)
        compare(stack.backs, 0)
    }
}
