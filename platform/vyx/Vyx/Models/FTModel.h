#pragma once

#include <Vyx/Data/FTAdapter.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

namespace Vyx {
namespace Models {

// The file transfers with one contact, oldest first. The file-transfer
// controller adds them and acts on the page's answers.
class FTModel : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(Data::FTAdapter* transfer, bool accept)>;

    FTModel(const QString& peer, QObject* parent = nullptr);

    QString peer() const { return m_Peer; }
    QList<Data::FTAdapter*> getTransfersFrom(int age) const;
    Data::FTAdapter* getFt(const QString& id) const;
    Data::FTAdapter* getLastFt() const;
    void deleteHistory();

    // Used by the controller.
    void add(Data::FTAdapter* transfer);
    void setAnswer(Answer answer) { m_Answer = std::move(answer); }

public slots:
    void acceptFtClicked(const QVariant& id);
    void cancelFtClicked(const QVariant& id);

signals:
    void newFTAdded(Vyx::Data::FTAdapter* transfer);

private:
    QString m_Peer;
    QList<QPointer<Data::FTAdapter>> m_Transfers;
    Answer m_Answer;
};

} // namespace Models
} // namespace Vyx
