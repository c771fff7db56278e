#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("Vellane");
    label.resize(600, 1000);
    label.show();
    return app.exec();
}
