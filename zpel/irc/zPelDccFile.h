// The window of one DCC file transfer, either way: it owns the data
// connection and the open file, moves the bytes with their 4-byte
// acknowledgements and shows the name, status lines, the byte count and a
// progress bar above its one button, "Stop".
#pragma once

#include <QByteArray>
#include <QElapsedTimer>

#include <memory>
#include <netinet/in.h>

#include "xFrame.h"
#include "xLabel.h"
#include "xLineEdit.h"
#include "xMultiLineFrame.h"
#include "xProgressBar.h"
#include "xPshBtnFrame.h"
#include "xSocketBuffer.h"
#include "zPelDccTransfer.h"
#include "zPelDccWindow.h"

class zPelDccFile : public zPelDccWindow {
    Q_OBJECT
  public:
    zPelDccFile(const xWidgetResInfo* path, const char* fileName, QWidget* parent,
                const char* name);
    ~zPelDccFile() override;

    // Receiving: netAddr is the text behind the offered name (" address
    // port size"); the file is already open.
    int connectTo(const char* netAddr, std::unique_ptr<zPelDccReceiver> file);
    // Sending: listens on the local address of the server connection.
    int accept(std::unique_ptr<zPelDccSender> file, const in_addr& local);

    const QByteArray& fileName() const { return fileName_; }
    std::uint64_t fileSize() const;
    const QByteArray& peer() const { return peer_; }

    xMultiLineFrame* textFrame() const { return textWindow_; }
    xLineEdit* bytesLine() const { return bytesLine_; }
    xProgressBar* progressBar() const { return progressBar_; }
    xPshBtnFrame* buttonRow() const { return buttons_; }

  public slots:
    virtual void buttonPressed(int id);
    virtual void socketIn(xSocketBuffer block);
    virtual void readyWrite();
    void failedConnection(int code) override;
    void goodConnection(int unused) override;
    void socketClosed();

  signals:
    void initiateDCCFile(zPelDccFile* frame);

  protected:
    // Every line for the text window passes here.
    void putLine(const QByteArray& line) override;

  private:
    void ended(const QByteArray& why);
    void unhook();
    void sendBlock();
    void showCount(std::uint64_t count, bool now);
    void setRange(std::uint64_t size);
    void hangUp();

    bool doSend_ = false;
    bool finalSent_ = false;
    std::unique_ptr<zPelDccReceiver> receiver_;
    std::unique_ptr<zPelDccSender> sender_;
    QByteArray fileName_, peer_;
    xLabel* label_ = nullptr;
    xProgressBar* progressBar_ = nullptr;
    xLineEdit* bytesLine_ = nullptr;
    xFrame *rowFrame_ = nullptr, *outerFrame_ = nullptr, *innerFrame_ = nullptr;
    xMultiLineFrame* textWindow_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
    // The progress bar counts in units of scale_ bytes so that files
    // beyond 2 GiB fit its int range.
    std::uint64_t scale_ = 1;
    QElapsedTimer shown_;
};
