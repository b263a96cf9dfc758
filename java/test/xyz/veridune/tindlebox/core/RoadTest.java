package xyz.veridune.tindlebox.core;

import static java.nio.charset.StandardCharsets.UTF_8;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static xyz.veridune.tindlebox.core.Messages.thrownBy;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.HexFormat;
import java.util.List;
import java.util.Locale;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import xyz.veridune.tindlebox.core.Phrases.Phrase;

/**
 * The typical road through the JVM, end to end: create, add in several languages, reveal, delete,
 * lock, unlock with password and recovery key or with the device key; every file any step
 * returns must open again to the summary of that step. Also the failures along the road.
 *
 * <p>One vault is created at the real cost in {@link #createVault} and shared; each test opens
 * the file it needs first. Unlocking with password and recovery key runs Argon2id at the creation
 * cost (about half a second), so those calls are few.
 */
class RoadTest {
  private static final byte[] PASSWORD = "Weg durch die JVM, 2024".getBytes(UTF_8);
  private static String recoveryKey;
  private static byte[] createdFile;
  private static byte[] dek;

  /** A file returned by some step, and the summary the vault had right after that step. */
  private record Step(String what, byte[] file, String summary) {}

  @BeforeAll
  static void createVault() {
    recoveryKey = NativeCore.nativeGenerateRecoveryKey();
    createdFile = NativeCore.nativeCreateVault(PASSWORD, recoveryKey);
    dek = NativeCore.nativeExportDek();
  }

  @AfterAll
  static void lock() {
    NativeCore.nativeLock();
  }

  private static String openCreated() {
    return NativeCore.nativeOpenWithDek(dek, createdFile);
  }

  /** The vault with one entry of each test phrase, and the file after the last add. */
  private static byte[] openWithAllPhrases() {
    openCreated();
    byte[] file = null;
    for (Phrase phrase : Phrases.ALL) {
      file = NativeCore.nativeAddEntry(phrase.language(), "chain", phrase.typedBytes());
    }
    return file;
  }

  /** The vault id as it stands in the header: bytes 24 to 39, as lowercase hexadecimal. */
  private static String headerVaultId(byte[] file) {
    return HexFormat.of().formatHex(Arrays.copyOfRange(file, 24, 40));
  }

  private static void assertEveryStepReopens(List<Step> steps) {
    final String vaultId = NativeCore.nativeVaultId(createdFile);
    for (Step step : steps) {
      assertEquals(65744, step.file().length, step.what());
      assertEquals(vaultId, NativeCore.nativeVaultId(step.file()), step.what());
      assertEquals(headerVaultId(step.file()), NativeCore.nativeVaultId(step.file()), step.what());
      assertEquals(step.summary(), NativeCore.nativeOpenWithDek(dek, step.file()), step.what());
      assertEquals(step.summary(), NativeCore.nativeSummary(), step.what());
    }
  }

  /** The id of the entry whose name stands in the summary text as `name` (JSON-escaped). */
  private static String entryId(String summary, String name) {
    final Matcher m =
        Pattern.compile("\\{\"id\":\"([0-9a-f]{32})\",\"name\":\"" + Pattern.quote(name) + "\"")
            .matcher(summary);
    assertTrue(m.find(), summary);
    return m.group(1);
  }

  @Test
  void theCreatedVaultIsUnlockedAndItsKeysOpenIt() {
    assertEquals(65744, createdFile.length);
    assertEquals(32, dek.length);
    final String summary = openCreated();
    assertTrue(NativeCore.nativeIsUnlocked());
    assertTrue(summary.matches(
        "\\{\"schema\":1,\"created_at\":\\d+,\"updated_at\":\\d+,\"entries\":\\[]}"), summary);
    assertEquals(summary, NativeCore.nativeSummary());
    assertEquals(summary, NativeCore.nativeUnlockVault(PASSWORD, recoveryKey, createdFile));
  }

  @Test
  void namesWithNulAndSupplementaryCharactersComeBackUnchanged() {
    openCreated();
    final String name = "Grüße\u0000\uD83D\uDE00";
    final byte[] changed =
        NativeCore.nativeAddEntry(name, "bitcoin", Phrases.ENGLISH_ZERO.typedBytes());
    final String summary = NativeCore.nativeSummary();
    // The summary JSON escapes the NUL; everything else is the name as it was passed.
    final String written = "Grüße\\u0000\uD83D\uDE00";
    final String id = entryId(summary, written);
    assertArrayEquals("abandon".getBytes(UTF_8), NativeCore.nativeRevealWord(id, 0));
    assertArrayEquals("about".getBytes(UTF_8), NativeCore.nativeRevealWord(id, 11));
    assertEquals(Messages.WORD_POSITION, thrownBy(() -> NativeCore.nativeRevealWord(id, 12)));
    NativeCore.nativeOpenWithDek(dek, changed);
    assertEquals(summary, NativeCore.nativeSummary());
  }

  @Test
  void theRoadThroughEveryLanguage() {
    final List<Step> steps = new ArrayList<>();
    final String empty = openCreated();
    final VaultSummary created = VaultSummary.parse(empty);
    assertEquals(1, created.schema());
    assertEquals(created.createdAt(), created.updatedAt());
    assertTrue(created.entries().isEmpty());
    steps.add(new Step("created", createdFile, empty));

    List<VaultSummary.Entry> before = created.entries();
    for (int i = 0; i < Phrases.ALL.size(); ++i) {
      final Phrase phrase = Phrases.ALL.get(i);
      final String name = "Wallet " + i + " " + phrase.language();
      final String chain = i % 2 == 0 ? "bitcoin" : "ethereum:mainnet";
      final byte[] file = NativeCore.nativeAddEntry(name, chain, phrase.typedBytes());
      final String text = NativeCore.nativeSummary();
      final VaultSummary summary = VaultSummary.parse(text);
      final VaultSummary.Entry added = summary.last();
      assertEquals(before, summary.entries().subList(0, before.size()), phrase.language());
      assertEquals(before.size() + 1, summary.entries().size());
      assertEquals(new VaultSummary.Entry(added.id(), name, chain, phrase.wordCount(),
          phrase.language(), summary.updatedAt(), summary.updatedAt()), added);
      assertEquals(created.createdAt(), summary.createdAt());
      steps.add(new Step("add " + phrase.language(), file, text));
      before = summary.entries();
    }
    final List<String> ids = VaultSummary.parse(NativeCore.nativeSummary()).ids();
    assertEquals(ids.size(), ids.stream().distinct().count(), "ids are distinct");

    // Every word of every entry, one at a time, in the NFKD form.
    final String full = NativeCore.nativeSummary();
    for (int i = 0; i < ids.size(); ++i) {
      final String id = ids.get(i);
      final List<byte[]> words = Phrases.ALL.get(i).words();
      assertEquals(Phrases.ALL.get(i).wordCount(), words.size());
      for (int position = 0; position < words.size(); ++position) {
        assertArrayEquals(words.get(position), NativeCore.nativeRevealWord(id, position),
            Phrases.ALL.get(i).language() + " word " + position);
      }
      final int wordCount = words.size();
      assertAll(
          () -> assertEquals(Messages.WORD_POSITION,
              thrownBy(() -> NativeCore.nativeRevealWord(id, wordCount))),
          () -> assertEquals(Messages.WORD_POSITION,
              thrownBy(() -> NativeCore.nativeRevealWord(id, Integer.MAX_VALUE))),
          () -> assertEquals(Messages.WORD_POSITION,
              thrownBy(() -> NativeCore.nativeRevealWord(id, -1))),
          () -> assertEquals(Messages.ENTRY_NOT_FOUND,
              thrownBy(() -> NativeCore.nativeRevealWord(id.toUpperCase(Locale.ROOT), 0))),
          () -> assertEquals(Messages.ENTRY_NOT_FOUND,
              thrownBy(() -> NativeCore.nativeRevealWord(id + " ", 0))));
    }
    assertEquals(full, NativeCore.nativeSummary(), "revealing changes nothing");

    // Deleting: in the middle, at the front, at the end, then the rest; the others keep their
    // order and their fields.
    final List<String> left = new ArrayList<>(ids);
    final List<String> order = new ArrayList<>(List.of(ids.get(4), ids.get(0), ids.get(8)));
    ids.stream().filter(id -> !order.contains(id)).forEach(order::add);
    for (String id : order) {
      final String upper = id.toUpperCase(Locale.ROOT);
      final String unchanged = NativeCore.nativeSummary();
      assertEquals(Messages.ENTRY_NOT_FOUND, thrownBy(() -> NativeCore.nativeDeleteEntry(upper)));
      assertEquals(Messages.ENTRY_NOT_FOUND, thrownBy(() -> NativeCore.nativeDeleteEntry(" " + id)));
      assertEquals(unchanged, NativeCore.nativeSummary());

      final VaultSummary previous = VaultSummary.parse(unchanged);
      final byte[] file = NativeCore.nativeDeleteEntry(id);
      final String text = NativeCore.nativeSummary();
      final VaultSummary summary = VaultSummary.parse(text);
      left.remove(id);
      assertEquals(left, summary.ids());
      assertEquals(previous.entries().stream().filter(e -> !e.id().equals(id)).toList(),
          summary.entries());
      assertTrue(summary.updatedAt() >= previous.updatedAt());
      assertEquals(Messages.ENTRY_NOT_FOUND, thrownBy(() -> NativeCore.nativeRevealWord(id, 0)));
      steps.add(new Step("delete " + id, file, text));
    }
    assertTrue(VaultSummary.parse(NativeCore.nativeSummary()).entries().isEmpty());

    assertEveryStepReopens(steps);
  }

  @Test
  void unlockingWithPasswordAndRecoveryKeyAndWithTheDeviceKey() {
    final byte[] file = openWithAllPhrases();
    final String summary = NativeCore.nativeSummary();
    NativeCore.nativeLock();
    assertFalse(NativeCore.nativeIsUnlocked());

    // The file was written by a vault opened with the device key; its header still unlocks it.
    assertEquals(summary, NativeCore.nativeUnlockVault(PASSWORD, recoveryKey, file));
    assertTrue(NativeCore.nativeIsUnlocked());
    assertEquals(summary, NativeCore.nativeSummary());
    assertArrayEquals(dek, NativeCore.nativeExportDek());

    NativeCore.nativeLock();
    final String typedKey = recoveryKey.toLowerCase(Locale.ROOT).replace("-", "");
    assertEquals(summary, NativeCore.nativeUnlockVault(PASSWORD, typedKey, file));

    NativeCore.nativeLock();
    assertEquals(summary, NativeCore.nativeOpenWithDek(dek, file));
    assertEquals(summary, NativeCore.nativeSummary());
    final VaultSummary.Entry english = VaultSummary.parse(summary).entries().get(0);
    assertArrayEquals("about".getBytes(UTF_8), NativeCore.nativeRevealWord(english.id(), 11));
  }

  @Test
  void theFileHeaderIsWhatTheInformationMethodsReport() {
    assertEquals(headerVaultId(createdFile), NativeCore.nativeVaultId(createdFile));
    assertEquals("{\"format_version\":1,\"cipher\":\"XChaCha20-Poly1305\",\"kdf\":\"Argon2id v1.3\","
            + "\"memory_kib\":131072,\"iterations\":4,\"parallelism\":2,\"factor_model\":\"Master "
            + "password + 256-bit recovery key via length-prefixed HKDF-SHA-256\",\"padding\":"
            + "\"Authenticated fixed-size buckets\"}",
        NativeCore.nativeSecurityInfo(createdFile));
    assertEquals(Json.object(NativeCore.nativeSecurityInfo(createdFile)).keySet().size(), 8);
  }

  @Test
  void lockedVaultRefusesEveryVaultMethod() {
    openCreated();
    final byte[] file = NativeCore.nativeAddEntry("x", "y", Phrases.ENGLISH_ZERO.typedBytes());
    final String id = VaultSummary.parse(NativeCore.nativeSummary()).last().id();
    NativeCore.nativeLock();
    assertFalse(NativeCore.nativeIsUnlocked());
    assertAll(
        () -> assertEquals(Messages.LOCKED, thrownBy(NativeCore::nativeSummary)),
        () -> assertEquals(Messages.LOCKED, thrownBy(NativeCore::nativeExportDek)),
        () -> assertEquals(Messages.LOCKED, thrownBy(() -> NativeCore.nativeDeleteEntry(id))),
        () -> assertEquals(Messages.LOCKED, thrownBy(() -> NativeCore.nativeRevealWord(id, 0))),
        () -> assertEquals(Messages.WORD_POSITION,
            thrownBy(() -> NativeCore.nativeRevealWord(id, -1))),
        () -> assertEquals(Messages.LOCKED,
            thrownBy(() -> NativeCore.nativeAddEntry("n", "c", Phrases.ENGLISH_ZERO.typedBytes()))),
        // Locked is decided before the name, the chain profile and the phrase are looked at.
        () -> assertEquals(Messages.LOCKED,
            thrownBy(() -> NativeCore.nativeAddEntry("", "", new byte[0]))),
        () -> assertEquals(Messages.UNREADABLE_BYTES,
            thrownBy(() -> NativeCore.nativeAddEntry("", "", null))));
    assertFalse(NativeCore.nativeIsUnlocked());
    // The information methods need no unlocked vault.
    assertEquals(NativeCore.nativeVaultId(createdFile), NativeCore.nativeVaultId(file));
    assertTrue(NativeCore.nativeValidateMnemonic(Phrases.ENGLISH_ZERO.typedBytes())
        .startsWith("{\"valid\":true,"));
  }

  /** A failed add, whatever the reason, leaves the vault as it was. */
  private static void assertAddFails(String message, String name, String chain, byte[] phrase) {
    final String before = NativeCore.nativeSummary();
    assertEquals(message, thrownBy(() -> NativeCore.nativeAddEntry(name, chain, phrase)),
        () -> "name " + name + ", chain " + chain);
    assertEquals(before, NativeCore.nativeSummary());
  }

  @Test
  void namesChainProfilesAndPhrasesThatAreRefused() {
    openCreated();
    final byte[] good = Phrases.ENGLISH_ZERO.typedBytes();
    final String wrongLastWord = Phrases.ENGLISH_ZERO_TEXT.replace("about", "abandon");
    final String capitalised = Phrases.ENGLISH_ZERO_TEXT.replaceFirst("abandon", "Abandon");
    final String elevenWords = Phrases.ENGLISH_ZERO_TEXT.substring("abandon ".length());
    final byte[] overLong = (Phrases.ENGLISH_ZERO_TEXT + " ".repeat(4097)).getBytes(UTF_8);
    final byte[] notUtf8 = Arrays.copyOf(good, good.length + 1);
    notUtf8[good.length] = (byte) 0xC3;

    final List<Executable> checks = List.of(
        () -> assertAddFails(Messages.NAME_RULE, "", "bitcoin", good),
        () -> assertAddFails(Messages.NAME_RULE, " \t\u3000\u00a0\n", "bitcoin", good),
        () -> assertAddFails(Messages.NAME_RULE, "ä".repeat(81), "bitcoin", good),
        () -> assertAddFails(Messages.NAME_RULE, "\uD83D\uDE00".repeat(81), "bitcoin", good),
        // Each unpaired surrogate arrives as one replacement character: 81 are too many.
        () -> assertAddFails(Messages.NAME_RULE, "\uD800".repeat(81), "bitcoin", good),
        () -> assertAddFails(Messages.NAME_RULE, "", "", new byte[0]),
        () -> assertAddFails(Messages.CHAIN_RULE, "Name", "", good),
        () -> assertAddFails(Messages.CHAIN_RULE, "Name", "\u2003\u3000", good),
        () -> assertAddFails(Messages.CHAIN_RULE, "Name", "ü".repeat(41), good),
        () -> assertAddFails(Messages.CHAIN_RULE, "Name", "a".repeat(81), good),
        () -> assertAddFails(Messages.CHAIN_RULE, "Name", "\uDC00".repeat(27), good),
        () -> assertAddFails(Messages.CHAIN_RULE, "Name", "", new byte[0]),
        () -> assertAddFails(Messages.MNEMONIC_LENGTH, "Name", "bitcoin", new byte[0]),
        () -> assertAddFails(Messages.MNEMONIC_LENGTH, "Name", "bitcoin", overLong),
        () -> assertAddFails(Messages.MNEMONIC_NOT_UTF8, "Name", "bitcoin", notUtf8),
        () -> assertAddFails(Messages.MNEMONIC_WORD_COUNT, "Name", "bitcoin",
            elevenWords.getBytes(UTF_8)),
        () -> assertAddFails(Messages.MNEMONIC_WORD_COUNT, "Name", "bitcoin",
            (Phrases.ENGLISH_ZERO_TEXT + " about").getBytes(UTF_8)),
        () -> assertAddFails(Messages.MNEMONIC_WORDS, "Name", "bitcoin",
            wrongLastWord.getBytes(UTF_8)),
        () -> assertAddFails(Messages.MNEMONIC_WORDS, "Name", "bitcoin",
            capitalised.getBytes(UTF_8)));
    assertAll(checks.stream());
    // The limits apply after trimming; the name counts characters, the chain profile bytes.
    NativeCore.nativeAddEntry(" \u3000" + "ä".repeat(80) + "\t", " " + "a".repeat(80) + " ", good);
    NativeCore.nativeAddEntry("\uD83D\uDE00".repeat(80), "ü".repeat(40), good);
    final List<VaultSummary.Entry> entries = VaultSummary.parse(NativeCore.nativeSummary()).entries();
    assertEquals("ä".repeat(80), entries.get(0).name());
    assertEquals("a".repeat(80), entries.get(0).chainId());
    assertEquals("\uD83D\uDE00".repeat(80), entries.get(1).name());
    assertEquals("ü".repeat(40), entries.get(1).chainId());
  }

  @Test
  void textArgumentsArriveAsTheCallFrameDecodesThem() {
    openCreated();
    final String fffd = "\uFFFD";
    // What is passed, and what the summary must show.
    final String[][] names = {
        {"Grüße \u0000 Welt", "Grüße \u0000 Welt"},
        {"\uD83D\uDE00 \uD800\uDC00 \uDBFF\uDFFF", "\uD83D\uDE00 \uD800\uDC00 \uDBFF\uDFFF"},
        {"\"Zitat\" \\ Zeile\nneu", "\"Zitat\" \\ Zeile\nneu"},
        // An unpaired surrogate is replaced by one U+FFFD; the rest of the string is kept.
        {"a\uD800b", "a" + fffd + "b"},
        {"\uDFFF", fffd},
        {"\uDC00\uD800", fffd + fffd},
        {"ä\u0000\uD83D\uDE00\uD800", "ä\u0000\uD83D\uDE00" + fffd},
        {"\uD83D\uD83D\uDE00", fffd + "\uD83D\uDE00"},
        {"\uD800".repeat(80), fffd.repeat(80)},
    };
    for (String[] name : names) {
      NativeCore.nativeAddEntry(name[0], "chain \uDBFF", Phrases.ENGLISH_ZERO.typedBytes());
    }
    final byte[] file = NativeCore.nativeAddEntry("chain", "\uD800".repeat(8), Phrases.ENGLISH_ZERO.typedBytes());
    final String text = NativeCore.nativeSummary();
    final List<VaultSummary.Entry> entries = VaultSummary.parse(text).entries();
    for (int i = 0; i < names.length; ++i) {
      assertEquals(names[i][1], entries.get(i).name(), "name " + i);
      assertEquals("chain " + fffd, entries.get(i).chainId());
    }
    assertEquals(fffd.repeat(8), entries.get(names.length).chainId());
    assertEquals(text, NativeCore.nativeOpenWithDek(dek, file));
    // An id with an unpaired surrogate is read as well; it just names no entry.
    final String id = entries.get(0).id();
    assertEquals(Messages.ENTRY_NOT_FOUND,
        thrownBy(() -> NativeCore.nativeRevealWord(id + "\uD800", 0)));
    assertEquals(Messages.ENTRY_NOT_FOUND, thrownBy(() -> NativeCore.nativeDeleteEntry("\uDFFF")));
  }

  @Test
  void filesAndKeysThatAreRefused() {
    final String before = openCreated();
    final byte[] garbage = new byte[65744];
    new java.util.Random(7).nextBytes(garbage);
    final byte[] wrongMagic = createdFile.clone();
    wrongMagic[7] = '2';
    final byte[] version2 = createdFile.clone();
    version2[8] = 2;
    final byte[] truncated = Arrays.copyOf(createdFile, createdFile.length - 1);
    final byte[] payloadFlipped = createdFile.clone();
    payloadFlipped[1000] ^= 1;
    final byte[] headerFlipped = createdFile.clone();
    headerFlipped[60] ^= (byte) 0x80; // in the HKDF salt, part of the authenticated header
    final byte[] tooMuchMemory = createdFile.clone();
    tooMuchMemory[12] = 1; // 1048577 KiB, one past the largest accepted
    tooMuchMemory[14] = 0x10;
    final byte[] zeroPasses = createdFile.clone();
    zeroPasses[16] = 0;
    final byte[] shortPassword = "elf Zeichen".getBytes(UTF_8);
    final String malformedKey = recoveryKey.substring(0, 76);
    final String wrongCheck = recoveryKey.substring(0, 76) + (recoveryKey.endsWith("A") ? "Q" : "A");

    final List<Executable> checks = new ArrayList<>();
    for (byte[] file : List.of(garbage, wrongMagic, truncated, new byte[207], tooMuchMemory,
        zeroPasses)) {
      checks.add(() -> assertEquals(Messages.INVALID_FORMAT,
          thrownBy(() -> NativeCore.nativeUnlockVault(shortPassword, "kein Schlüssel", file))));
      checks.add(() -> assertEquals(Messages.INVALID_FORMAT,
          thrownBy(() -> NativeCore.nativeOpenWithDek(dek, file))));
      checks.add(() -> assertEquals(Messages.INVALID_FORMAT,
          thrownBy(() -> NativeCore.nativeVaultId(file))));
      checks.add(() -> assertEquals(Messages.INVALID_FORMAT,
          thrownBy(() -> NativeCore.nativeSecurityInfo(file))));
    }
    checks.add(() -> assertEquals(Messages.UNSUPPORTED_VERSION,
        thrownBy(() -> NativeCore.nativeUnlockVault(PASSWORD, recoveryKey, version2))));
    checks.add(() -> assertEquals(Messages.UNSUPPORTED_VERSION,
        thrownBy(() -> NativeCore.nativeOpenWithDek(dek, version2))));
    checks.add(() -> assertEquals(Messages.UNSUPPORTED_VERSION,
        thrownBy(() -> NativeCore.nativeVaultId(version2))));
    for (byte[] file : List.of(payloadFlipped, headerFlipped)) {
      checks.add(() -> assertEquals(Messages.TAMPERED,
          thrownBy(() -> NativeCore.nativeOpenWithDek(dek, file))));
    }
    final byte[] otherKey = dek.clone();
    otherKey[31] ^= 1;
    checks.add(() -> assertEquals(Messages.TAMPERED,
        thrownBy(() -> NativeCore.nativeOpenWithDek(otherKey, createdFile))));
    for (int length : new int[] {0, 31, 33, 64}) {
      checks.add(() -> assertEquals(Messages.DEVICE_KEY_LENGTH,
          thrownBy(() -> NativeCore.nativeOpenWithDek(Arrays.copyOf(dek, length), createdFile))));
      checks.add(() -> assertEquals(Messages.DEVICE_KEY_LENGTH,
          thrownBy(() -> NativeCore.nativeOpenWithDek(Arrays.copyOf(dek, length), garbage))));
    }
    for (String key : List.of(malformedKey, wrongCheck, "", "   ", recoveryKey.substring(5),
        "TB RK" + recoveryKey.substring(4), recoveryKey.substring(0, 5) + "Ä" + recoveryKey.substring(6),
        recoveryKey + "A", recoveryKey.replace("-", "0"))) {
      // The key is parsed before the password is checked and before any key derivation.
      checks.add(() -> assertEquals(Messages.INVALID_RECOVERY_KEY,
          thrownBy(() -> NativeCore.nativeUnlockVault(shortPassword, key, createdFile)), key));
      checks.add(() -> assertEquals(Messages.INVALID_RECOVERY_KEY,
          thrownBy(() -> NativeCore.nativeCreateVault(shortPassword, key)), key));
    }
    checks.add(() -> assertEquals(Messages.PASSWORD_LENGTH,
        thrownBy(() -> NativeCore.nativeUnlockVault(shortPassword, recoveryKey, createdFile))));
    checks.add(() -> assertEquals(Messages.PASSWORD_LENGTH,
        thrownBy(() -> NativeCore.nativeCreateVault(shortPassword, recoveryKey))));
    checks.add(() -> assertEquals(Messages.PASSWORD_LENGTH,
        thrownBy(() -> NativeCore.nativeCreateVault(new byte[1025], recoveryKey))));
    assertAll(checks.stream());
    // None of these failures touched the unlocked vault.
    assertTrue(NativeCore.nativeIsUnlocked());
    assertEquals(before, NativeCore.nativeSummary());
    assertArrayEquals(dek, NativeCore.nativeExportDek());
  }

  @Test
  void aFailedUnlockLeavesTheUnlockedVaultAsItWas() {
    final byte[] file = openWithAllPhrases();
    final String summary = NativeCore.nativeSummary();
    final byte[] wrongPassword = "Weg durch die JVM, 2025".getBytes(UTF_8);
    final String otherKey = NativeCore.nativeGenerateRecoveryKey();
    final byte[] payloadFlipped = file.clone();
    payloadFlipped[file.length - 1] ^= 1;

    assertEquals(Messages.WRONG_CREDENTIALS,
        thrownBy(() -> NativeCore.nativeUnlockVault(wrongPassword, recoveryKey, file)));
    assertEquals(Messages.WRONG_CREDENTIALS,
        thrownBy(() -> NativeCore.nativeUnlockVault(PASSWORD, otherKey, file)));
    assertEquals(Messages.TAMPERED,
        thrownBy(() -> NativeCore.nativeUnlockVault(PASSWORD, recoveryKey, payloadFlipped)));
    assertTrue(NativeCore.nativeIsUnlocked());
    assertEquals(summary, NativeCore.nativeSummary());
    assertArrayEquals(dek, NativeCore.nativeExportDek());
  }

  @Test
  void openingASecondVaultReplacesTheFirst() {
    final byte[] first = openWithAllPhrases();
    final String firstSummary = NativeCore.nativeSummary();
    final byte[] password = "ein anderes Passwort".getBytes(UTF_8);
    final String key = NativeCore.nativeGenerateRecoveryKey();

    byte[] second = NativeCore.nativeCreateVault(password, key);
    final byte[] secondDek = NativeCore.nativeExportDek();
    assertEquals("[]", Json.object(NativeCore.nativeSummary()).get("entries").toString());
    assertFalse(Arrays.equals(dek, secondDek));
    assertNotEquals(NativeCore.nativeVaultId(first), NativeCore.nativeVaultId(second));
    second = NativeCore.nativeAddEntry("zweiter", "bitcoin", Phrases.CZECH_24.typedBytes());
    final String secondSummary = NativeCore.nativeSummary();

    // Each device key opens only its own vault; a failed open leaves the other one in place.
    final byte[] secondFile = second;
    assertEquals(Messages.TAMPERED, thrownBy(() -> NativeCore.nativeOpenWithDek(dek, secondFile)));
    assertEquals(Messages.TAMPERED, thrownBy(() -> NativeCore.nativeOpenWithDek(secondDek, first)));
    assertEquals(secondSummary, NativeCore.nativeSummary());

    assertEquals(firstSummary, NativeCore.nativeOpenWithDek(dek, first));
    assertArrayEquals(dek, NativeCore.nativeExportDek());
    // The first vault's password does not unlock the second.
    assertEquals(Messages.WRONG_CREDENTIALS,
        thrownBy(() -> NativeCore.nativeUnlockVault(PASSWORD, recoveryKey, secondFile)));
    assertEquals(firstSummary, NativeCore.nativeSummary());

    assertEquals(secondSummary, NativeCore.nativeUnlockVault(password, key, second));
    assertEquals(secondSummary, NativeCore.nativeSummary());
    assertArrayEquals(secondDek, NativeCore.nativeExportDek());
    final String firstId = VaultSummary.parse(firstSummary).entries().get(0).id();
    assertEquals(Messages.ENTRY_NOT_FOUND, thrownBy(() -> NativeCore.nativeRevealWord(firstId, 0)));
  }
}
