// libFuzzer target: arbitrary bytes as the text of a received DCC SEND or
// CHAT offer; whatever the offer names, the file name accepted is one plain
// component and the peer accepted has a port of 1024 or above.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "zPelDccOffer.h"

using namespace zPelDccOffer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray msg(reinterpret_cast<const char*>(data), int(size));
    const FileOffer o = readFileOffer(msg);
    if (o.name.contains(' ')) std::abort();
    QByteArray why;
    const QByteArray name = safeFileName(o.name, &why);
    if (name.isEmpty() == why.isEmpty()) std::abort();
    if (!name.isEmpty()) {
        if (name.contains('/') || name.startsWith('.')) std::abort();
        for (const char c : name)
            if (static_cast<unsigned char>(c) < 0x20) std::abort();
    }
    for (const QByteArray& net : {o.netAddr, readChatOffer(msg)}) {
        const QByteArray host = na2Host(net), service = na2Service(net);
        if (checkPeer(host, service).isEmpty()) {
            bool ok = false;
            const long port = service.toLong(&ok);
            if (ok && port < 1024) std::abort();
            std::uint32_t a = 0;
            if (numericHost(host, &a) && (a == 0 || (a >> 28) == 0xe || a == 0xffffffffu))
                std::abort();
        }
    }
    // The whole record as the main window sees it: an offer the user is
    // asked about names a safe file and a peer that passed the checks.
    for (const int kind : {int(zPelMessage::DccSend), int(zPelMessage::DccChat)}) {
        zPelMessage m;
        m.msgTyp = kind;
        m.ctcpRaw = m.msgStr = msg;
        if (!refusal(m).isEmpty()) continue;
        if (kind == zPelMessage::DccSend && safeFileName(o.name, nullptr).isEmpty()) std::abort();
        if (!queryKind(m).endsWith(kind == zPelMessage::DccSend ? "Bytes\n" : "Chat")) std::abort();
        queryTarget(m);
    }
    return 0;
}
