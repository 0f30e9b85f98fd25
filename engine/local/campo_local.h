#pragma once
// The fields of a local recordset: Name, Type, Size and the Value of the current record.

#include "engine/objetos.h"

#include <memory>
#include <vector>

namespace Motor::Local {

class RecordsetLocal;

class CampoRecordset : public Field {
public:
    CampoRecordset(std::weak_ptr<RecordsetLocal> recordset, int coluna)
        : recordset_(std::move(recordset)), coluna_(coluna) {}

    QString Name() const override;
    void setName(const QString&) override;
    int Type() const override;
    void setType(int) override;
    long Size() const override;
    void setSize(long) override;
    long Attributes() const override;
    void setAttributes(long) override;
    QString DefaultValue() const override;
    void setDefaultValue(const QString&) override;
    bool AllowZeroLength() const override;
    void setAllowZeroLength(bool) override;
    bool Required() const override;
    void setRequired(bool) override;
    QVariant Value() const override;
    void setValue(const QVariant& valor) override;

private:
    // The recordset, while it lives (a field kept after its recordset is gone raises 3420).
    RecordsetLocal& Recordset() const;

    std::weak_ptr<RecordsetLocal> recordset_;
    int coluna_;
};

// Fields() of a recordset: by 0-based position or by name in any case; read-only collection.
class CamposRecordset : public Colecao<Field> {
public:
    explicit CamposRecordset(const std::shared_ptr<RecordsetLocal>& recordset);
    int Count() const override;
    FieldPtr Item(int posicao) const override;
    FieldPtr Item(const QString& nome) const override;
    void Append(FieldPtr) override;
    void Delete(const QString&) override;
    void Refresh() override {}

private:
    std::vector<FieldPtr> campos_;
};

}  // namespace Motor::Local
