#pragma once
// A started program holding one small circuit: input line 1 into a NOT gate whose output, line 2,
// ends on a lamp. The Run button's two labels, Text::RunStoppedLabel and Text::RunLabel, are
// changed to "Run8" and "Run19", so a test can tell which one labels the Run button.

#include <QCoreApplication>
#include <string>

#include "app_fixture.h"
#include "circuit_builder.h"
#include "text/text_file.h"

namespace lcs::testing {

class SmallCircuitTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    auto lines = split_lines(work.read("data/language/English.txt"));
    lines[static_cast<int>(Text::RunStoppedLabel)] = "Run8";
    lines[static_cast<int>(Text::RunLabel)] = "Run19";
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    work.write("data/language/English.txt", text);
    fresh();
  }

  // A new application object with the small circuit.
  void fresh() {
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialogs.take();
    start_app();
    ASSERT_TRUE(app->startup_ok());
    CircuitBuilder b(*app);
    const int in = b.input(200);
    GateRef g = b.gate(GateKind::Not, 300, 200);
    b.connect(in, g);
    b.connect_lamp(b.output(g), b.lamp(450, 260));
  }
};

}  // namespace lcs::testing
