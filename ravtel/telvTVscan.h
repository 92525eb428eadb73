// The channel scan: every channel of one frequency table is tuned in turn
// and those with a signal become new programs for the main window.
#pragma once

#include "channel.h"
#include "country.h"

#include <QDialog>
#include <QTimer>
#include <memory>
#include <vector>

class QComboBox;
class QProgressDialog;
class QPushButton;
class QTreeWidget;
class rcfile;
class v4lxif;

class telvTVscanData : public QDialog {
    Q_OBJECT
  public:
    explicit telvTVscanData(QWidget* parent);

  public slots:
    virtual void newInputSLOT(int) {}
    virtual void newNormSLOT(int) {}
    virtual void newCountrySLOT(int) {}
    virtual void scanbuttonSLOT() {}
    virtual void okbuttonSLOT() {}
    virtual void cancelbuttonSLOT() {}

  protected:
    QComboBox *inputs, *norms, *countries;
    QPushButton *scan, *ok, *cancel;
    QTreeWidget* results;
};

class telvTVscan : public telvTVscanData {
    Q_OBJECT
  public:
    telvTVscan(QWidget* parent, const char* name, rcfile* settings, v4lxif* device);
    ~telvTVscan() override;

    // The programs found, handed over to the caller.
    std::vector<std::unique_ptr<channel>> takeFound() { return std::move(found); }
    int foundCount() const { return count; }
    int countryId() const { return tab.getId(); }
    QTreeWidget* resultView() const { return results; }
    QProgressDialog* progressDialog() const { return progress.get(); }
    bool scanning() const { return step.isActive(); }
    // How long each channel is tuned before its signal is read.
    void setStepInterval(int ms) { stepMs = ms; }

  public slots:
    void setDataSLOT(channelList*);
    void newInputSLOT(int i) override;
    void newNormSLOT(int n) override;
    void newCountrySLOT(int i) override;
    void scanbuttonSLOT() override;
    void runScanSLOT();
    void checkScanSLOT();
    void okbuttonSLOT() override;
    void cancelbuttonSLOT() override;

  signals:
    void readyScanChannelsSIGNAL(int found);
    void frequencyChangedSIGNAL(int f);
    void inputChangedSIGNAL(int i);
    void normChangedSIGNAL(int n);

  private:
    rcfile* settings;
    v4lxif* device;
    country tab;
    std::unique_ptr<QProgressDialog> progress;
    std::vector<std::unique_ptr<channel>> found;
    int count = 0;
    int frequency = 0;
    int startNumber = 0;
    bool finished = false;
    int input = 0, norm = 0;
    char buffer[255] = {};
    QTimer step;
    int stepMs = 500;
};
