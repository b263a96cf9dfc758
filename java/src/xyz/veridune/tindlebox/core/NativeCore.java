package xyz.veridune.tindlebox.core;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Arrays;
import java.util.Locale;

/**
 * The native core of the vault: every secret and all cryptography live in libtindlebox_core.
 *
 * <p>Every method with an object result either returns it or throws {@link IllegalStateException}
 * with a German message; {@link #nativeIsUnlocked} and {@link #nativeLock} never throw. Any thread
 * may call any method. The library holds at most one unlocked vault per process; it keeps no
 * files, so the caller stores every vault file it gets back and passes it in again.
 *
 * <p>Arguments are read in order, and the first one that cannot be read ends the call: a {@code
 * null} byte array with "Eingabe ist ungültig: Byte-Eingabe konnte nicht gelesen werden", a
 * {@code null} string with "Eingabe ist ungültig: Text-Eingabe konnte nicht gelesen werden". Every
 * method with an object result may also fail with "Interner Fehler" when the runtime cannot make
 * the result. The library overwrites its own copies of passwords, keys and phrases before it
 * releases them; the arrays passed in stay unchanged and are the caller's to clear.
 *
 * <p><b>Telling failures apart.</b> The message is the only thing that tells one failure from
 * another: every failure is an {@code IllegalStateException}, its message one of the library's
 * German texts, byte for byte. {@link CoreErrorKind#of} maps a message to its kind (and {@link
 * CoreErrorKind#detailOf} gives the detail after "Eingabe ist ungültig: " or "BIP39-Phrase ist
 * ungültig: "); show the message as it is or map the kind to the app's own texts.
 *
 * <p><b>Which calls wait for each other.</b> The unlocked vault sits behind one lock. {@link
 * #nativeAddEntry} and {@link #nativeDeleteEntry} hold it while they re-seal the whole vault,
 * which takes up to about a quarter of a second for the largest vault (64 MiB), longer on a slow
 * phone; every other call on the unlocked vault ({@link #nativeSummary}, {@link
 * #nativeRevealWord}, {@link #nativeExportDek}, {@link #nativeIsUnlocked}, {@link #nativeLock}
 * and the last step of creating, unlocking or opening, which installs the vault) waits until the
 * re-seal is done. So call add and delete off the main thread too, not only create and unlock.
 * Creating and unlocking run Argon2id without the lock, so they block only their own thread.
 * {@link #nativeGenerateRecoveryKey}, {@link #nativeValidateMnemonic}, {@link #nativeQrMatrix},
 * {@link #nativeVaultId}, {@link #nativeSecurityInfo} and {@link #nativeCoreVersion} never wait.
 *
 * <p><b>Native memory.</b> Besides the Java arrays, a call takes native memory outside the Java
 * heap for as long as it runs: {@link #nativeCreateVault} 128 MiB for Argon2id at the creation
 * cost; {@link #nativeUnlockVault} what the file's header asks for, up to 1 GiB (a header asking
 * for more is refused); the calls that read or write a vault file ({@link #nativeUnlockVault},
 * {@link #nativeOpenWithDek}, {@link #nativeAddEntry}, {@link #nativeDeleteEntry}) about the size
 * of the file, which is one of six sizes from 64 KiB to 64 MiB; the others a few KiB. When the
 * memory cannot be had the call fails and leaves the unlocked vault as it was; for Argon2id with
 * "Kryptografischer Vorgang ist fehlgeschlagen".
 *
 * <p><b>Names.</b> The library finds these methods by their JNI names, made of the package, the
 * class and the method name: none of them may change, and a shrinker must keep them (the AAR's
 * {@code proguard.txt} holds the rule: {@code -keep class xyz.veridune.tindlebox.core.NativeCore
 * { native <methods>; }}).
 *
 * <p><b>Loading.</b> The class loads {@code libtindlebox_core.so} when it is first used: the file
 * that the system property {@value #LIBRARY_PROPERTY} names, if it is set (a library of one's
 * own); otherwise, in the desktop jar for unit tests, the library for this platform that the jar
 * holds (linux-x86_64, linux-aarch64), copied to a file only this user can read in a new
 * folder of the temporary directory, loaded, and deleted again; otherwise (on Android, or with
 * {@code -Djava.library.path}) the one {@link System#loadLibrary} finds. If the library cannot
 * be loaded (no library for the device's ABI in the app, a device below API level 24, a desktop
 * platform the jar holds none for, which the message names), that first use throws {@link
 * UnsatisfiedLinkError} from the class's initialisation, and every later use {@link
 * NoClassDefFoundError}; both are {@link Error}s, not {@code IllegalStateException}. An app that
 * wants to carry on without the vault catches the first one where it first touches the class. A
 * method missing from the library (an older library with a newer class) throws {@link
 * UnsatisfiedLinkError} when that method is called.
 */
public final class NativeCore {
  /** The system property that names a library file to load instead of the one found. */
  public static final String LIBRARY_PROPERTY = "xyz.veridune.tindlebox.library";
  /** Where the desktop jar keeps its libraries: PLATFORMS lists them, one a line. */
  private static final String BUNDLED = "/xyz/veridune/tindlebox/core/native/";

  static {
    loadLibrary();
  }

  private NativeCore() {}

  private static void loadLibrary() {
    final String own = System.getProperty(LIBRARY_PROPERTY);
    if (own != null && !own.isEmpty()) {
      System.load(new File(own).getAbsolutePath());
      return;
    }
    final String platforms = readBundled("PLATFORMS");
    if (platforms == null) {
      System.loadLibrary("tindlebox_core");
      return;
    }
    final String platform = platform();
    if (!Arrays.asList(platforms.trim().split("\\s+")).contains(platform)) {
      throw new UnsatisfiedLinkError("libtindlebox_core: this jar holds no library for " + platform
          + " (it holds " + platforms.trim().replaceAll("\\s+", ", ") + "); name one with -D"
          + LIBRARY_PROPERTY + "=/path/to/libtindlebox_core.so");
    }
    loadBundled(platform);
  }

  /** "linux-x86_64", "linux-aarch64"; other systems and processors as Java names them. */
  private static String platform() {
    final String os = System.getProperty("os.name", "").toLowerCase(Locale.ROOT).replace(" ", "");
    String arch = System.getProperty("os.arch", "").toLowerCase(Locale.ROOT);
    if (arch.equals("amd64") || arch.equals("x86-64"))
      arch = "x86_64";
    if (arch.equals("arm64"))
      arch = "aarch64";
    return os + "-" + arch;
  }

  /** A text resource of the desktop jar, or null when there is none (on Android, for one). */
  private static String readBundled(String name) {
    try (InputStream in = NativeCore.class.getResourceAsStream(BUNDLED + name)) {
      if (in == null)
        return null;
      final ByteArrayOutputStream text = new ByteArrayOutputStream();
      copy(in, text);
      return new String(text.toByteArray(), StandardCharsets.UTF_8);
    } catch (IOException e) {
      throw linkError("cannot read " + BUNDLED + name, e);
    }
  }

  /**
   * Copies the jar's library for the platform into a new folder of the temporary directory that
   * only this user can enter (so no other user can swap the file before it is loaded), loads it
   * and deletes both: the loaded library stays mapped.
   */
  private static void loadBundled(String platform) {
    final String resource = BUNDLED + platform + "/libtindlebox_core.so";
    Path folder = null;
    Path file = null;
    try {
      folder = Files.createTempDirectory("tindlebox-core-",
          PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
      file = folder.resolve("libtindlebox_core.so");
      try (InputStream in = NativeCore.class.getResourceAsStream(resource);
           OutputStream out = Files.newOutputStream(file, StandardOpenOption.CREATE_NEW)) {
        if (in == null)
          throw new IOException("no " + resource + " in the jar");
        copy(in, out);
      }
      System.load(file.toString());
    } catch (IOException e) {
      throw linkError("cannot copy " + resource + " to the temporary directory", e);
    } finally {
      deleteQuietly(file);
      deleteQuietly(folder);
    }
  }

  private static void copy(InputStream in, OutputStream out) throws IOException {
    final byte[] buffer = new byte[65536];
    for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
  }

  private static void deleteQuietly(Path path) {
    if (path == null)
      return;
    try {
      Files.deleteIfExists(path);
    } catch (IOException e) {
      path.toFile().deleteOnExit();
    }
  }

  private static UnsatisfiedLinkError linkError(String what, IOException cause) {
    final UnsatisfiedLinkError error = new UnsatisfiedLinkError("libtindlebox_core: " + what);
    error.initCause(cause);
    return error;
  }

  /**
   * Adds an entry to the unlocked vault and returns the new vault file.
   *
   * @param name display name; trimmed of white space, then 1 to 80 characters
   * @param chainId chain profile identifier; trimmed of white space, then 1 to 80 UTF-8 bytes
   * @param phrase the BIP39 mnemonic as UTF-8 bytes (12, 15, 18, 21 or 24 words of one of the ten
   *     BIP39 word lists, checksum correct); it is sealed on its own inside the vault
   * @return the complete new vault file, which replaces the one the caller stored (the call
   *     re-seals the whole vault under the lock: call it off the main thread)
   * @throws IllegalStateException "Vault ist gesperrt" without an unlocked vault; "Eingabe ist
   *     ungültig: Name muss 1 bis 80 Zeichen lang sein", "Eingabe ist ungültig: Chain-Profil ist
   *     ungültig", "Eingabe ist ungültig: Vault hat die Höchstzahl von 100000 Einträgen erreicht",
   *     "Eingabe ist ungültig: Vault ist für dieses Format zu gross"; "BIP39-Phrase ist ungültig:
   *     …" with the reason ("ungültige Länge", "Text ist nicht UTF-8", "BIP39 erwartet 12, 15, 18,
   *     21 oder 24 Wörter", "Wortliste oder Prüfsumme stimmt nicht"); "Kryptografischer
   *     Zufallsgenerator ist nicht verfügbar"; "Kryptografischer Vorgang ist fehlgeschlagen". A
   *     failed add leaves the unlocked vault as the last file returned.
   */
  public static native byte[] nativeAddEntry(String name, String chainId, byte[] phrase);

  /**
   * The library's version.
   *
   * @return "0.2.0"
   * @throws IllegalStateException "Interner Fehler" when the string cannot be made
   */
  public static native String nativeCoreVersion();

  /**
   * Creates an empty vault protected by both factors, leaves it unlocked (replacing any unlocked
   * vault) and returns its first file. Costs Argon2id with 128 MiB, 4 passes and 2 lanes: call it
   * off the main thread.
   *
   * @param masterPassword the master password, 12 to 1024 bytes (UTF-8 of what the user typed)
   * @param recoveryKey a recovery key text from {@link #nativeGenerateRecoveryKey}; letter case,
   *     dashes and white space as a user retypes it are accepted
   * @return the new vault file (65744 bytes) for the caller to store
   * @throws IllegalStateException "Recovery-Key ist ungültig oder hat eine falsche Prüfsumme";
   *     "Eingabe ist ungültig: Masterpasswort muss 12 bis 1024 Bytes lang sein"; "Kryptografischer
   *     Zufallsgenerator ist nicht verfügbar"; "Kryptografischer Vorgang ist fehlgeschlagen" when
   *     the memory for Argon2id cannot be had. On failure an unlocked vault stays unlocked.
   */
  public static native byte[] nativeCreateVault(byte[] masterPassword, String recoveryKey);

  /**
   * Deletes an entry of the unlocked vault and returns the new vault file.
   *
   * @param entryId the {@code id} of the entry as in the summary, compared byte for byte
   * @return the complete new vault file, which replaces the one the caller stored (the call
   *     re-seals the whole vault under the lock: call it off the main thread)
   * @throws IllegalStateException "Vault ist gesperrt"; "Eintrag wurde nicht gefunden";
   *     "Kryptografischer Zufallsgenerator ist nicht verfügbar"; "Kryptografischer Vorgang ist
   *     fehlgeschlagen". A failed delete leaves the unlocked vault as the last file returned.
   */
  public static native byte[] nativeDeleteEntry(String entryId);

  /**
   * The unlocked vault's data key, which reopens its files without the two factors (see {@link
   * #nativeOpenWithDek}). Whoever holds it can read the vault: keep it only in the platform's
   * protected key storage and clear the array after use.
   *
   * @return the 32-byte device key
   * @throws IllegalStateException "Vault ist gesperrt"
   */
  public static native byte[] nativeExportDek();

  /**
   * A new random recovery key, to be shown to the user once and never stored by the app.
   *
   * @return the recovery key text: "TBRK-" and base32 groups ending in a check group (77
   *     characters)
   * @throws IllegalStateException "Kryptografischer Zufallsgenerator ist nicht verfügbar"
   */
  public static native String nativeGenerateRecoveryKey();

  /**
   * Whether a vault is unlocked. Never throws.
   *
   * @return true while a vault created, unlocked or opened is held, until {@link #nativeLock}
   */
  public static native boolean nativeIsUnlocked();

  /** Locks the unlocked vault, if any, wiping its key. Never throws; locking twice is harmless. */
  public static native void nativeLock();

  /**
   * Unlocks a vault file with its device key (no Argon2id) and leaves it unlocked, replacing any
   * unlocked vault.
   *
   * @param dek the 32-byte device key from {@link #nativeExportDek}
   * @param vaultFile the complete bytes of the stored vault file
   * @return the summary JSON of the opened vault, as {@link #nativeSummary}
   * @throws IllegalStateException "Eingabe ist ungültig: Geräteschlüssel hat falsche Länge";
   *     "Ungültiges Vault-Format"; "Nicht unterstützte Vault-Version"; "Vault-Datei ist beschädigt
   *     oder manipuliert" for a wrong key or a changed file. On failure an unlocked vault stays
   *     unlocked.
   */
  public static native String nativeOpenWithDek(byte[] dek, byte[] vaultFile);

  /**
   * The QR Code module matrix of a text, for display (for example of a recovery key).
   *
   * @param text 1 to 2048 UTF-8 bytes
   * @return the width in modules, a line feed, then width × width characters, row by row: '1'
   *     dark, '0' light (no quiet zone)
   * @throws IllegalStateException "Eingabe ist ungültig: QR-Inhalt ist ungültig" for an empty or
   *     longer text; "Eingabe ist ungültig: QR-Inhalt ist zu lang" when no QR version holds it
   */
  public static native String nativeQrMatrix(String text);

  /**
   * One word of an entry's phrase; the phrase is opened for this call only. Clear the array once
   * the word is shown.
   *
   * @param entryId the {@code id} of the entry as in the summary, compared byte for byte
   * @param position the word's index, from 0 to the entry's {@code word_count} − 1
   * @return the word's UTF-8 bytes
   * @throws IllegalStateException "Eingabe ist ungültig: Wortposition ist ungültig" (a negative
   *     position is refused before anything else); "Vault ist gesperrt"; "Eintrag wurde nicht
   *     gefunden"; "Ungültiges Vault-Format" or "Vault-Datei ist beschädigt oder manipuliert" when
   *     the sealed phrase is damaged
   */
  public static native byte[] nativeRevealWord(String entryId, int position);

  /**
   * The protection parameters of a vault file, read from its header without any key.
   *
   * @param vaultFile the complete bytes of a vault file
   * @return JSON: {@code format_version}, {@code cipher}, {@code kdf}, {@code memory_kib}, {@code
   *     iterations}, {@code parallelism}, {@code factor_model}, {@code padding}
   * @throws IllegalStateException "Ungültiges Vault-Format"; "Nicht unterstützte Vault-Version"
   */
  public static native String nativeSecurityInfo(byte[] vaultFile);

  /**
   * The summary of the unlocked vault: no phrase and no key, only what a list of entries shows.
   *
   * @return JSON: {@code schema}, {@code created_at}, {@code updated_at} and {@code entries}, each
   *     with {@code id}, {@code name}, {@code chain_id}, {@code word_count}, {@code language},
   *     {@code created_at}, {@code last_verified_at} (times in seconds since 1970)
   * @throws IllegalStateException "Vault ist gesperrt"
   */
  public static native String nativeSummary();

  /**
   * Unlocks a vault file with master password and recovery key and leaves it unlocked, replacing
   * any unlocked vault. Costs Argon2id at the cost stored in the file: call it off the main thread.
   *
   * @param masterPassword the master password the vault was created with, 12 to 1024 bytes
   * @param recoveryKey the vault's recovery key text, as the user retypes it
   * @param vaultFile the complete bytes of the stored vault file
   * @return the summary JSON of the unlocked vault, as {@link #nativeSummary}
   * @throws IllegalStateException "Ungültiges Vault-Format"; "Nicht unterstützte Vault-Version"
   *     (the file is checked first); "Recovery-Key ist ungültig oder hat eine falsche Prüfsumme";
   *     "Eingabe ist ungültig: Masterpasswort muss 12 bis 1024 Bytes lang sein"; "Masterpasswort
   *     oder Recovery-Key ist falsch"; "Vault-Datei ist beschädigt oder manipuliert";
   *     "Kryptografischer Vorgang ist fehlgeschlagen" when the memory for Argon2id cannot be had.
   *     On failure an unlocked vault stays unlocked.
   */
  public static native String nativeUnlockVault(
      byte[] masterPassword, String recoveryKey, byte[] vaultFile);

  /**
   * Checks a phrase against the ten BIP39 word lists; an invalid phrase is an answer, not an
   * error.
   *
   * @param phrase the phrase as UTF-8 bytes
   * @return JSON: {@code valid}, {@code word_count}, {@code language} and a German {@code message}
   *     (for an invalid phrase the "BIP39-Phrase ist ungültig: …" text)
   * @throws IllegalStateException only for an unreadable argument or "Interner Fehler"
   */
  public static native String nativeValidateMnemonic(byte[] phrase);

  /**
   * The identifier of a vault file, read from its header without any key.
   *
   * @param vaultFile the complete bytes of a vault file
   * @return 32 lowercase hexadecimal digits
   * @throws IllegalStateException "Ungültiges Vault-Format"; "Nicht unterstützte Vault-Version"
   */
  public static native String nativeVaultId(byte[] vaultFile);
}
