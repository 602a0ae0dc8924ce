/*
 * Exercises APE::Item on its own, from construction and setters through render() and parse(). The
 * expected bytes come from itemBytes, which lays out value length, flags, key, a zero byte and the
 * value. An item holds either text values or raw bytes, and several tests check what happens to
 * one when the other is set, or when bytes read earlier must be written back unchanged.
 */
#include <gtest/gtest.h>

#include "orvalo/ape/apeitem.h"
#include "tests/ape/apetestfile.h"

using namespace Orvalo;

TEST(APEItem, rendersMultipleValuesSeparatedByZeroBytes)
{
  const APE::Item item("Title", StringList{ "a", "b" });
  const ByteVector expected = itemBytes("Title", ByteVector("a\0b", 3), 0);
  EXPECT_EQ(expected, item.render());
  // Length and flags take 8 bytes, the key 5, its terminator 1 and the value 3, so size() is 17.
  EXPECT_EQ(static_cast<int>(expected.size()), item.size());
  // Rendering keeps the text bytes as the stored value.
  EXPECT_EQ(ByteVector("a\0b", 3), item.value());
}

TEST(APEItem, rendersFlagsOfTypeAndReadOnly)
{
  // Bit 0 of the flags is read-only and the next two hold the type: binary is 1, so 1 * 2 + 1 = 3.
  // Locator is 2 and gives 4 once read-only is cleared.
  APE::Item item("Cover", ByteVector("\x01\x02", 2), true);
  item.setReadOnly(true);
  EXPECT_EQ(itemBytes("Cover", ByteVector("\x01\x02", 2), 3), item.render());

  item.setType(APE::Item::Locator);
  item.setReadOnly(false);
  EXPECT_EQ(itemBytes("Cover", ByteVector("\x01\x02", 2), 4), item.render());
}

TEST(APEItem, parsesEachType)
{
  APE::Item text;
  text.parse(itemBytes("Artist", ByteVector("one\0tw\xc3\xb6", 8), 1));
  EXPECT_EQ(String("Artist"), text.key());
  EXPECT_EQ(APE::Item::Text, text.type());
  EXPECT_TRUE(text.isReadOnly());
  EXPECT_EQ((StringList{ "one", String("tw\xc3\xb6", String::UTF8) }), text.values());
  EXPECT_EQ(String("one"), text.toString());

  APE::Item binary;
  binary.parse(itemBytes("Cover Art (Front)", ByteVector("x\0y", 3), 2));
  EXPECT_EQ(APE::Item::Binary, binary.type());
  EXPECT_FALSE(binary.isReadOnly());
  EXPECT_EQ(ByteVector("x\0y", 3), binary.binaryData());
  EXPECT_TRUE(binary.values().isEmpty());
  EXPECT_TRUE(binary.toString().isEmpty());

  APE::Item locator;
  locator.parse(itemBytes("Related", "http://example.com/", 4));
  EXPECT_EQ(APE::Item::Locator, locator.type());
  EXPECT_EQ(ByteVector("http://example.com/"), locator.value());

  // Type 3 is undefined; its bytes are kept and written back unchanged.
  APE::Item undefined;
  const ByteVector undefinedBytes = itemBytes("Odd", "zz", 6);
  undefined.parse(undefinedBytes);
  EXPECT_EQ(3, static_cast<int>(undefined.type()));
  EXPECT_FALSE(undefined.isEmpty());
  EXPECT_EQ(undefinedBytes, undefined.render());
}

TEST(APEItem, textValuesAreSplitAtZeroBytes)
{
  // A zero byte at the very end adds no value; an empty item has none.
  struct Case
  {
    ByteVector value;
    StringList values;
  };
  // A zero byte ends a value, so "a", 0, 0, "b" gives three values with an empty one in the
  // middle, while a single zero byte gives one empty value.
  const Case cases[] = {
    { ByteVector(), StringList() },
    { ByteVector("a"), StringList{ "a" } },
    { ByteVector("a\0", 2), StringList{ "a" } },
    { ByteVector("\0", 1), StringList{ "" } },
    { ByteVector("\0\0", 2), StringList{ "", "" } },
    { ByteVector("a\0\0b", 4), StringList{ "a", "", "b" } },
    { ByteVector("a\0b\0", 4), StringList{ "a", "b" } },
  };
  for(const Case &c : cases) {
    // Some values contain zero bytes, so the trace shows them as hex.
    const ByteVector hex = c.value.toHex();
    SCOPED_TRACE(std::string(hex.data(), hex.size()));
    APE::Item item;
    item.parse(itemBytes("Key", c.value));
    EXPECT_EQ(c.values, item.values());
  }
}

TEST(APEItem, parseRoundTripsRender)
{
  const APE::Item original(
      "Album", StringList{ String("Album \xc3\x84\xc3\x96 \xe2\x82\xac", String::UTF8), "", "x" });
  APE::Item parsed;
  parsed.parse(original.render());
  EXPECT_EQ(original.key(), parsed.key());
  EXPECT_EQ(original.values(), parsed.values());
  EXPECT_EQ(original.render(), parsed.render());
}

TEST(APEItem, textThatIsNotUTF8IsWrittenBackAsReadUntilChanged)
{
  // Older writers stored Latin-1; such a value reads as empty text, but
  // rendering must not drop the item or change its bytes.
  const ByteVector latin1 = itemBytes("Comment", ByteVector("caf\xe9\0ok", 7));
  APE::Item item;
  item.parse(latin1);
  // Each value is decoded by itself: the byte 0xE9 spoils the first one but leaves "ok" readable.
  EXPECT_EQ((StringList{ "", "ok" }), item.values());
  EXPECT_FALSE(item.isEmpty());
  EXPECT_EQ(latin1, item.render());
  EXPECT_EQ(static_cast<int>(latin1.size()), item.size());

  // The copy is made before item changes, and it has to carry the undecoded bytes along with the
  // values.
  APE::Item copy(item);
  EXPECT_EQ(latin1, copy.render());

  // A new value, or a new type, replaces what was read.
  item.setValue("new");
  EXPECT_EQ(itemBytes("Comment", "new"), item.render());
  copy.setType(APE::Item::Binary);
  EXPECT_EQ(itemBytes("Comment", ByteVector("caf\xe9\0ok", 7), 2), copy.render());

  // Valid text read afterwards is rendered from its values again.
  item.parse(itemBytes("Comment", "fine"));
  // The appended value must reach the output, so the parsed bytes may not be rendered in place of
  // the values here.
  item.appendValue("more");
  EXPECT_EQ(itemBytes("Comment", ByteVector("fine\0more", 9)), item.render());
}

TEST(APEItem, shortOrUnterminatedDataChangesNothing)
{
  APE::Item item("Key", String("value"));
  // Both blocks announce one value byte, but neither has a zero byte after the key; the first is
  // also shorter than 8 bytes plus a two-letter key and its terminator.
  item.parse(ByteVector("\x01\0\0\0\0\0\0\0ab", 10));
  item.parse(ByteVector("\x01\0\0\0\0\0\0\0abcd", 12));
  EXPECT_EQ(String("Key"), item.key());
  EXPECT_EQ(StringList(String("value")), item.values());
}

TEST(APEItem, emptinessAndSize)
{
  struct Case
  {
    const char *name;
    APE::Item item;
    bool empty;
    int size;
  };
  // Type 3 is undefined, so a cast sets it; such an item counts as non-empty even without bytes.
  APE::Item unknown("Key", ByteVector(), true);
  unknown.setType(static_cast<APE::Item::ItemTypes>(3));
  // Sizes are 8 + key + 1 + value. Two empty values are joined by one zero byte, so that item has
  // 13 bytes and is not empty, while one empty value has 12 and is.
  const Case cases[] = {
    { "default", APE::Item(), true, 9 },
    { "one empty value", APE::Item("Key", String()), true, 12 },
    { "two empty values", APE::Item("Key", StringList{ "", "" }), false, 13 },
    { "text", APE::Item("Key", StringList{ "ab", String("\xc3\xa9", String::UTF8) }), false,
      12 + 2 + 1 + 2 },
    { "empty binary", APE::Item("Key", ByteVector(), true), true, 12 },
    { "binary", APE::Item("Key", ByteVector("abc"), true), false, 15 },
    { "undefined type without bytes", unknown, false, 12 },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.empty, c.item.isEmpty());
    EXPECT_EQ(c.size, c.item.size());
    // size() still counts the fixed part of an empty item, though render() gives no bytes for it.
    if(c.empty)
      EXPECT_TRUE(c.item.render().isEmpty());
    else
      EXPECT_EQ(c.size, static_cast<int>(c.item.render().size()));
  }
}

TEST(APEItem, settersSwitchBetweenTextAndBinary)
{
  // Non-binary bytes are one Latin-1 value.
  APE::Item item("Key", ByteVector("caf\xe9"), false);
  EXPECT_EQ(APE::Item::Text, item.type());
  EXPECT_EQ(String("caf\xe9", String::Latin1), item.toString());

  item.setBinaryData(ByteVector("raw"));
  EXPECT_EQ(APE::Item::Binary, item.type());
  EXPECT_TRUE(item.values().isEmpty());

  // Appending text to a binary item drops its bytes and starts a new list, so "raw" is not kept as
  // a first value.
  item.appendValue("x");
  EXPECT_EQ(APE::Item::Text, item.type());
  EXPECT_TRUE(item.binaryData().isEmpty());
  item.appendValues(StringList{ "y", "z" });
  EXPECT_EQ((StringList{ "x", "y", "z" }), item.toStringList());
  item.setValue("only");
  EXPECT_EQ(StringList(String("only")), item.values());
  item.setValues(StringList{ "p", "q" });
  EXPECT_EQ((StringList{ "p", "q" }), item.values());
}

TEST(APEItem, copiesAreIndependent)
{
  APE::Item a("Key", String("one"));
  APE::Item b(a);
  APE::Item c;
  c = a;
  // Changing either copy must leave the item it was made from as it was.
  b.appendValue("two");
  c.setKey("Other");
  EXPECT_EQ(StringList(String("one")), a.values());
  EXPECT_EQ(String("Key"), a.key());

  a.swap(c);
  EXPECT_EQ(String("Other"), a.key());
  EXPECT_EQ(String("Key"), c.key());
}
