package xyz.veridune.tindlebox.core.api;

import xyz.veridune.tindlebox.core.NativeCore;

/**
 * The vault for an app: typed results, typed failures and owned secrets over {@link NativeCore},
 * which stays the library's low-level contract (its Javadoc has the details every method here
 * inherits: the order in which arguments are checked, the native memory a call takes, how a
 * failed load of the library looks).
 *
 * <p><b>One vault per process.</b> The library holds at most one unlocked vault; creating,
 * unlocking or opening another one replaces it, and {@link #lock()} ends it. It keeps no files: the
 * app stores every vault file a method returns (it replaces the one stored before) and passes it
 * in again.
 *
 * <p><b>Failures.</b> Every failure of the core is a {@link CoreException} (an {@link
 * IllegalStateException}) with the library's German message and its {@link CoreException#kind()};
 * a failed call leaves the unlocked vault as it was. A {@code null} argument is {@code
 * INVALID_INPUT} ("Eingabe ist ungültig: Byte-Eingabe konnte nicht gelesen werden" or "…
 * Text-Eingabe …"), and any method with a result may fail with {@code INTERNAL} when the runtime
 * cannot make it (a full heap).
 *
 * <p><b>Threads.</b> Any thread may call any method; the call runs on it. {@link #createVault} and
 * {@link #unlock} run Argon2id (about a tenth of a second on a desktop, longer on a phone), and
 * {@link #addEntry} and {@link #deleteEntry} re-seal the whole vault under the lock that every call
 * on the unlocked vault waits for (up to a quarter of a second for the largest vault): call these
 * four off the main thread, and for vaults of thousands of entries {@link #openWithDeviceKey} and
 * {@link #summary} as well (each reads the whole vault). The others are quick; those on the
 * unlocked vault ({@link #summary}, {@link #revealWord}, {@link #exportDeviceKey}, {@link
 * #isUnlocked}, {@link #lock}, and the opening ones as they install the vault) may wait for a
 * running add or delete. {@link #newRecoveryKey}, {@link #validateMnemonic}, {@link #qrMatrix},
 * {@link #vaultId}, {@link #securityInfo} and {@link #version} never wait.
 *
 * <p><b>Secrets.</b> The library overwrites its own copies of passwords, keys and phrases; the
 * arrays passed in stay as they were, and the caller overwrites them once the call returned (the
 * master password, a phrase, a device key's array). The secrets handed out come in holders that
 * overwrite them on {@code close()}: {@link RevealedWord} and {@link DeviceKey}. The recovery key
 * is a {@link String} by the library's contract and cannot be wiped: show it once, never store it,
 * and let go of it. No {@code toString()} of this package shows a secret.
 */
public final class Tindlebox {
  private Tindlebox() {}

  /**
   * A new random recovery key, to show to the user once (as text and as {@link #qrMatrix}); the
   * app never stores it. Quick; never waits.
   *
   * @return "TBRK-" and base32 groups ending in a check group (77 characters); a {@link String},
   *     which cannot be wiped
   * @throws CoreException {@code RANDOM_UNAVAILABLE}
   */
  public static String newRecoveryKey() {
    final String result;
    try {
      result = NativeCore.nativeGenerateRecoveryKey();
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.required(result);
  }

  /**
   * Creates an empty vault protected by both factors and leaves it unlocked, replacing any unlocked
   * vault. Runs Argon2id at 128 MiB: call it off the main thread.
   *
   * @param masterPassword the UTF-8 of the password the user chose, 12 to 1024 bytes; the caller
   *     overwrites the array afterwards
   * @param recoveryKey a key from {@link #newRecoveryKey}, also as a user retypes it (letter case,
   *     dashes and white space do not matter)
   * @return the new vault file (65744 bytes) for the app to store
   * @throws CoreException {@code INVALID_RECOVERY_KEY}; {@code INVALID_INPUT} for the password's
   *     length; {@code RANDOM_UNAVAILABLE}; {@code CRYPTO_FAILURE} when Argon2id's memory cannot be
   *     had. An unlocked vault stays unlocked on failure.
   */
  public static byte[] createVault(byte[] masterPassword, String recoveryKey) {
    final byte[] result;
    try {
      result = NativeCore.nativeCreateVault(masterPassword, recoveryKey);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.required(result);
  }

  /**
   * Unlocks a stored vault file with master password and recovery key and leaves it unlocked,
   * replacing any unlocked vault. Runs Argon2id at the cost the file stores: call it off the main
   * thread.
   *
   * @param masterPassword the UTF-8 of the password, 12 to 1024 bytes; the caller overwrites the
   *     array afterwards
   * @param recoveryKey the vault's recovery key as the user retypes it
   * @param vaultFile the stored vault file, unchanged
   * @return the summary of the unlocked vault
   * @throws CoreException {@code INVALID_FORMAT} or {@code UNSUPPORTED_VERSION} for a file that is
   *     none of this library's (checked first); {@code INVALID_RECOVERY_KEY}; {@code
   *     INVALID_INPUT} for the password's length; {@code WRONG_CREDENTIALS}; {@code TAMPERED} for
   *     a damaged file; {@code CRYPTO_FAILURE} when Argon2id's memory cannot be had. An unlocked
   *     vault stays unlocked on failure.
   */
  public static VaultSummary unlock(byte[] masterPassword, String recoveryKey, byte[] vaultFile) {
    final String summary;
    try {
      summary = NativeCore.nativeUnlockVault(masterPassword, recoveryKey, vaultFile);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.summary(summary);
  }

  /**
   * Opens a stored vault file with its device key (no password, no Argon2id) and leaves it
   * unlocked, replacing any unlocked vault. It decrypts the whole file (on a desktop core about
   * 4 ms for 1 000 entries, 40 ms for 10 000, more on a phone) and may wait for a running add or
   * delete: for large vaults call it off the main thread too.
   *
   * @param deviceKey the vault's device key, which stays the caller's to close
   * @param vaultFile the stored vault file, any later file of the same vault included
   * @return the summary of the opened vault
   * @throws CoreException {@code INVALID_INPUT} for a key of another length than 32 bytes; {@code
   *     INVALID_FORMAT}; {@code UNSUPPORTED_VERSION}; {@code TAMPERED} for a wrong key or a damaged
   *     file. An unlocked vault stays unlocked on failure.
   * @throws NullPointerException for a {@code null} key holder
   * @throws IllegalStateException (not a {@link CoreException}) for a closed key holder
   */
  public static VaultSummary openWithDeviceKey(DeviceKey deviceKey, byte[] vaultFile) {
    return openWithDeviceKey(deviceKey.bytes(), vaultFile);
  }

  /**
   * {@link #openWithDeviceKey(DeviceKey, byte[])} with the key's bytes as the app read them back
   * from its key storage; the caller overwrites the array afterwards.
   *
   * @param deviceKey the 32 bytes of the device key
   * @param vaultFile the stored vault file
   * @return the summary of the opened vault
   * @throws CoreException as {@link #openWithDeviceKey(DeviceKey, byte[])}
   */
  public static VaultSummary openWithDeviceKey(byte[] deviceKey, byte[] vaultFile) {
    final String summary;
    try {
      summary = NativeCore.nativeOpenWithDek(deviceKey, vaultFile);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.summary(summary);
  }

  /**
   * The unlocked vault's device key, which reopens every file of this vault without the two
   * factors. Quick; may wait for a running add or delete.
   *
   * @return the key in a holder the caller closes once it is stored in the platform's protected
   *     key storage
   * @throws CoreException {@code LOCKED}
   */
  public static DeviceKey exportDeviceKey() {
    final byte[] result;
    try {
      result = NativeCore.nativeExportDek();
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return DeviceKey.adopt(Documents.required(result));
  }

  /**
   * The summary of the unlocked vault: its entries without phrases. On a desktop core about 2.5
   * ms for 1 000 entries, 30 ms for 10 000 (more on a phone); may wait for a running add or
   * delete.
   *
   * @return the summary
   * @throws CoreException {@code LOCKED}
   */
  public static VaultSummary summary() {
    final String summary;
    try {
      summary = NativeCore.nativeSummary();
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.summary(summary);
  }

  /**
   * Adds an entry to the unlocked vault; the phrase is sealed on its own inside it. Re-seals the
   * whole vault under the lock: call it off the main thread.
   *
   * @param name the display name; trimmed of white space, then 1 to 80 characters
   * @param chainId the chain profile ("bitcoin", "ethereum:mainnet", …); trimmed, then 1 to 80
   *     UTF-8 bytes
   * @param phrase the UTF-8 of the BIP39 phrase as typed (12 to 24 words of one of the ten word
   *     lists, checksum right; white space and Unicode forms as users type them); the caller
   *     overwrites the array afterwards
   * @return the new vault file, which replaces the stored one
   * @throws CoreException {@code LOCKED} (decided first); {@code INVALID_INPUT} for the name, the
   *     chain profile, a full vault (100000 entries) or one too large for the format; {@code
   *     INVALID_MNEMONIC} with the reason as {@link CoreException#detail()}; {@code
   *     RANDOM_UNAVAILABLE}; {@code CRYPTO_FAILURE}. The vault is unchanged on failure.
   */
  public static byte[] addEntry(String name, String chainId, byte[] phrase) {
    final byte[] result;
    try {
      result = NativeCore.nativeAddEntry(name, chainId, phrase);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.required(result);
  }

  /**
   * Deletes an entry of the unlocked vault. Re-seals the whole vault under the lock: call it off
   * the main thread.
   *
   * @param entryId the {@link VaultEntry#id()}, compared exactly
   * @return the new vault file, which replaces the stored one
   * @throws CoreException {@code LOCKED}; {@code ENTRY_NOT_FOUND}; {@code RANDOM_UNAVAILABLE};
   *     {@code CRYPTO_FAILURE}. The vault is unchanged on failure.
   */
  public static byte[] deleteEntry(String entryId) {
    final byte[] result;
    try {
      result = NativeCore.nativeDeleteEntry(entryId);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.required(result);
  }

  /**
   * One word of an entry's phrase; the phrase is opened for this call only and wiped again. Quick;
   * may wait for a running add or delete.
   *
   * @param entryId the {@link VaultEntry#id()}, compared exactly
   * @param position the word's index, from 0 to {@link VaultEntry#wordCount()} − 1
   * @return the word in a holder the caller closes as soon as the word is shown (try with
   *     resources)
   * @throws CoreException {@code INVALID_INPUT} for a position outside the phrase (a negative one
   *     before anything else); {@code LOCKED}; {@code ENTRY_NOT_FOUND}; {@code INVALID_FORMAT} or
   *     {@code TAMPERED} for a damaged sealed phrase
   */
  public static RevealedWord revealWord(String entryId, int position) {
    final byte[] result;
    try {
      result = NativeCore.nativeRevealWord(entryId, position);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return new RevealedWord(Documents.required(result));
  }

  /**
   * Checks a phrase against the ten BIP39 word lists, as {@link #addEntry} would; an invalid phrase
   * is an answer, not a failure. Quick; never waits.
   *
   * @param phrase the UTF-8 of the phrase as typed; the caller overwrites the array afterwards
   * @return the verdict, with the German message to show
   * @throws CoreException only {@code INVALID_INPUT} for {@code null} and {@code INTERNAL}
   */
  public static MnemonicValidation validateMnemonic(byte[] phrase) {
    final String verdict;
    try {
      verdict = NativeCore.nativeValidateMnemonic(phrase);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.validation(verdict);
  }

  /**
   * How a vault file is protected, from its header without any key. Quick; never waits, needs no
   * unlocked vault and changes none.
   *
   * @param vaultFile a vault file
   * @return its protection parameters
   * @throws CoreException {@code INVALID_FORMAT}; {@code UNSUPPORTED_VERSION}
   */
  public static SecurityInfo securityInfo(byte[] vaultFile) {
    final String info;
    try {
      info = NativeCore.nativeSecurityInfo(vaultFile);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.securityInfo(info);
  }

  /**
   * The identifier of a vault file, from its header without any key; every file of one vault has
   * the same. Quick; never waits, needs no unlocked vault and changes none.
   *
   * @param vaultFile a vault file
   * @return its identifier
   * @throws CoreException {@code INVALID_FORMAT}; {@code UNSUPPORTED_VERSION}
   */
  public static VaultId vaultId(byte[] vaultFile) {
    final String id;
    try {
      id = NativeCore.nativeVaultId(vaultFile);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.vaultId(id);
  }

  /**
   * The QR Code (level M, the smallest version that holds the text) of a text, for display, for
   * example of a recovery key. Quick; never waits.
   *
   * @param text 1 to 2048 UTF-8 bytes
   * @return the modules, without the quiet zone
   * @throws CoreException {@code INVALID_INPUT} for an empty or longer text
   */
  public static QrMatrix qrMatrix(String text) {
    final String matrix;
    try {
      matrix = NativeCore.nativeQrMatrix(text);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.qrMatrix(matrix);
  }

  /**
   * Locks the unlocked vault, if any, wiping its key in the library. Never throws; locking twice is
   * harmless. May wait for a running add or delete. Close any {@link DeviceKey} and {@link
   * RevealedWord} still held too: locking does not reach them.
   */
  public static void lock() {
    NativeCore.nativeLock();
  }

  /**
   * Whether a vault is unlocked. Never throws; may wait for a running add or delete.
   *
   * @return true from a create, unlock or open until {@link #lock()}
   */
  public static boolean isUnlocked() {
    return NativeCore.nativeIsUnlocked();
  }

  /**
   * The library's version. Quick; never waits.
   *
   * @return "0.2.0"
   * @throws CoreException {@code INTERNAL} when the text cannot be made
   */
  public static String version() {
    final String result;
    try {
      result = NativeCore.nativeCoreVersion();
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.required(result);
  }
}
