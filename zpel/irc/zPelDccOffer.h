// The wire side of DCC offers: the NOTICE and CTCP texts this client sends,
// reading a received chat or file offer, and the checks a received offer
// passes before the user is asked (where it may connect, what it may name).
#pragma once

#include <QByteArray>

#include <cstdint>

#include "zPelMessage.h"

namespace zPelDccOffer {

// An IPv4 address (host order) as the offer writes it: plain decimal.
QByteArray address(std::uint32_t hostOrder);
QByteArray dotted(std::uint32_t hostOrder);

// The name a local file is offered under: the text behind the last "/",
// each blank made "_" so the receiver reads it whole.
QByteArray offeredName(const QByteArray& path);

QByteArray chatNotice(std::uint32_t addr);
QByteArray chatOffer(std::uint32_t addr, unsigned port);
QByteArray fileNotice(std::uint32_t addr, unsigned port);
QByteArray fileOffer(const QByteArray& name, std::uint32_t addr, unsigned port, std::uint64_t size);

// The first and second words of a net address text.
QByteArray na2Host(const QByteArray& text);
QByteArray na2Service(const QByteArray& text);

struct FileOffer {
    QByteArray name;    // as offered, up to the first blank
    QByteArray netAddr; // the rest: " address port size"
    std::uint64_t size = 0;
};
// msgStr of a DCC SEND record: " name address port size".
FileOffer readFileOffer(const QByteArray& msgStr);
// msgStr of a DCC CHAT record: " chat address port"; returns " address port".
QByteArray readChatOffer(const QByteArray& msgStr);

// Where an offer may make this client connect: empty when fine, else the
// reason it is refused.  The host is a plain decimal, a dotted quad or a
// name (names are resolved by the socket and not judged here).
QByteArray checkPeer(const QByteArray& host, const QByteArray& service);
// Resolves the address of a numeric host text (decimal or dotted quad).
bool numericHost(const QByteArray& host, std::uint32_t* hostOrder);

// The file name a received offer may create in the download directory:
// the last path component; empty when refused, with the reason in *why
// (among them a name that, with the ".part" it is received under, is
// longer than a file name may be).
QByteArray safeFileName(const QByteArray& offered, QByteArray* why);
// A name or path as a label shows it: one longer than 60 characters keeps
// its first and last 28 around "...", so no window grows off the screen.
QByteArray shownName(const QByteArray& name);

// What a received offer (msgTyp DccSend or DccChat) is read from: the
// segment as received, not its display translation.
QByteArray params(const zPelMessage& offer);
// Why a received offer is refused before the user is asked; empty when it
// may be put to the user.
QByteArray refusal(const zPelMessage& offer);
// The kind text of the question: "Chat", or "Send: name Size: digits
// Bytes\n" read from the record's msgStr.
QByteArray queryKind(const zPelMessage& offer);
// "address port N" as accepting would connect, for the question.
QByteArray queryTarget(const zPelMessage& offer);

// A start directory resource: a leading "~/" is $HOME (the working
// directory without HOME).
QByteArray expandHome(const QByteArray& dir);

} // namespace zPelDccOffer
