#pragma once

#include "features/main/pages/uploads/uploads_cubit.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class PlainRowList;
class UploadsState;

// The uploads tab: "Your latest uploads", the uploads still to be sent ("In progress", only when
// there are any) and the uploaded ones under "Uploaded" with the link to the web application.
// Keeps a card per upload across the state holder's emits and updates it. UI thread; owned by the main page.
class UploadsPage final : public QWidget
{
    Q_OBJECT
public:
    explicit UploadsPage(UploadsCubit* cubit, QWidget* parent = nullptr);

    // The sheet of one upload, for the state holder's services.
    static UploadsCubit::SheetFactory sheetFactory();

    // The system's clock format: true for "14:07", false for "2:07 PM".
    static bool systemUses24HourFormat();

private:
    void render(const UploadsState& state);

    QPointer<UploadsCubit> cubit_;
    QLabel* inProgressHeading_;
    QWidget* link_;
    PlainRowList* inProgressCards_;
    PlainRowList* uploadedCards_;
};
