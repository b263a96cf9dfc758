package xyz.veridune.tindlebox.core.api;

import androidx.annotation.AnyThread;
import androidx.annotation.NonNull;
import androidx.annotation.WorkerThread;

/**
 * The vault for an app: every operation of the native core with typed results, typed failures and
 * owned secrets. {@link TindleboxFactory#get()} gives the library's implementation; app code takes
 * a {@code Tindlebox} as a parameter, so that its tests can pass a fake (a class that implements
 * the few methods the code under test calls and throws {@link UnsupportedOperationException} from
 * the others).
 *
 * <p><b>One vault per process.</b> The library holds at most one unlocked vault; creating,
 * unlocking or opening another one replaces it, and {@link #lock()} ends it. It keeps no files: the
 * app stores every vault file a method returns (it replaces the one stored before) and passes it
 * in again.
 *
 * <p><b>Failures.</b> Every failure of the core is a checked {@link CoreException} with the
 * library's German message and its {@link CoreException#getKind() kind}, never {@code null}; a
 * failed call leaves the unlocked vault as it was. These are what an app must expect: a wrong
 * password, a damaged file, a phrase with a typing error, a full heap ({@code INTERNAL}). The app's
 * own mistakes are the standard unchecked exceptions, thrown before the core is called: {@link
 * NullPointerException} for a {@code null} argument (it names the parameter), {@link
 * IllegalArgumentException} for an argument outside the range the method documents (a negative or
 * too large word position, a QR text that is empty or too long, a device key that is not 32 bytes),
 * {@link IllegalStateException} for a closed holder. The same for every method.
 *
 * <p><b>Threads.</b> Any thread may call any method; the call runs on it. The methods marked
 * {@link WorkerThread} block: {@link #createVault} and {@link #unlock} run Argon2id (about a tenth
 * of a second on a desktop, longer on a phone), {@link #addEntry} and {@link #deleteEntry} re-seal
 * the whole vault under the lock that every call on the unlocked vault waits for (up to a quarter
 * of a second for the largest vault), {@link #openWithDeviceKey} and {@link #summary} read the
 * whole vault (tens of milliseconds for thousands of entries). The methods marked {@link AnyThread}
 * are quick; those on the unlocked vault ({@link #revealWord}, {@link #exportDeviceKey}, {@link
 * #isUnlocked}, {@link #lock}) may wait for a running add or delete. {@link #newRecoveryKey},
 * {@link #validateMnemonic}, {@link #qrMatrix}, {@link #vaultId}, {@link #securityInfo} and {@link
 * #version} never wait.
 *
 * <p><b>Secrets.</b> The library overwrites its own copies of passwords, keys and phrases; the
 * arrays passed in stay as they were, and the caller overwrites them once the call returned (the
 * master password, a phrase). The secrets handed out come in holders, {@link RevealedWord} and
 * {@link DeviceKey}, that overwrite them on {@code close()}; every array a holder hands out is a
 * copy that the caller overwrites once done. The recovery key is a {@link String} by the library's
 * contract and cannot be wiped: show it once, never store it, and let go of it. No {@code
 * toString()} or message of this package shows a secret.
 */
public interface Tindlebox {
  /**
   * A new random recovery key, to show to the user once (as text and as {@link #qrMatrix}); the
   * app never stores it. Quick; never waits.
   *
   * @return "TBRK-" and base32 groups ending in a check group (77 characters); a {@link String},
   *     which cannot be wiped
   * @throws CoreException {@code RANDOM_UNAVAILABLE}
   */
  @AnyThread @NonNull String newRecoveryKey() throws CoreException;

  /**
   * Creates an empty vault protected by both factors and leaves it unlocked, replacing any unlocked
   * vault. Blocks: runs Argon2id at 128 MiB.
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
  @WorkerThread
  @NonNull
  byte[] createVault(@NonNull byte[] masterPassword, @NonNull String recoveryKey)
      throws CoreException;

  /**
   * Unlocks a stored vault file with master password and recovery key and leaves it unlocked,
   * replacing any unlocked vault. Blocks: runs Argon2id at the cost the file stores.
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
  @WorkerThread
  @NonNull
  VaultSummary unlock(@NonNull byte[] masterPassword, @NonNull String recoveryKey,
      @NonNull byte[] vaultFile) throws CoreException;

  /**
   * Opens a stored vault file with its device key (no password, no Argon2id) and leaves it
   * unlocked, replacing any unlocked vault. Blocks: it decrypts the whole file (on a desktop core
   * about 4 ms for 1 000 entries, 40 ms for 10 000, more on a phone) and may wait for a running add
   * or delete.
   *
   * @param deviceKey the vault's device key, which stays open and the caller's to close
   * @param vaultFile the stored vault file, any later file of the same vault included
   * @return the summary of the opened vault
   * @throws CoreException {@code INVALID_FORMAT}; {@code UNSUPPORTED_VERSION}; {@code TAMPERED} for
   *     a wrong key or a damaged file. An unlocked vault stays unlocked on failure.
   * @throws IllegalStateException for a closed key holder
   */
  @WorkerThread
  @NonNull
  VaultSummary openWithDeviceKey(@NonNull DeviceKey deviceKey, @NonNull byte[] vaultFile)
      throws CoreException;

  /**
   * The unlocked vault's device key, which reopens every file of this vault without the two
   * factors. Quick; may wait for a running add or delete.
   *
   * @return the key in a holder the caller closes once it is stored in the platform's protected
   *     key storage
   * @throws CoreException {@code LOCKED}
   */
  @AnyThread @NonNull DeviceKey exportDeviceKey() throws CoreException;

  /**
   * The summary of the unlocked vault: its entries without phrases. Blocks: on a desktop core about
   * 2.5 ms for 1 000 entries, 30 ms for 10 000 (more on a phone); may wait for a running add or
   * delete.
   *
   * @return the summary
   * @throws CoreException {@code LOCKED}
   */
  @WorkerThread @NonNull VaultSummary summary() throws CoreException;

  /**
   * Adds an entry to the unlocked vault; the phrase is sealed on its own inside it. Blocks:
   * re-seals the whole vault under the lock.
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
   *     INVALID_MNEMONIC} with the reason as {@link CoreException#getDetail()}; {@code
   *     RANDOM_UNAVAILABLE}; {@code CRYPTO_FAILURE}. The vault is unchanged on failure.
   */
  @WorkerThread
  @NonNull
  byte[] addEntry(@NonNull String name, @NonNull String chainId, @NonNull byte[] phrase)
      throws CoreException;

  /**
   * Deletes an entry of the unlocked vault. Blocks: re-seals the whole vault under the lock.
   *
   * @param entryId the {@link VaultEntry#getId()}, compared exactly
   * @return the new vault file, which replaces the stored one
   * @throws CoreException {@code LOCKED}; {@code ENTRY_NOT_FOUND}; {@code RANDOM_UNAVAILABLE};
   *     {@code CRYPTO_FAILURE}. The vault is unchanged on failure.
   */
  @WorkerThread @NonNull byte[] deleteEntry(@NonNull String entryId) throws CoreException;

  /**
   * One word of an entry's phrase; the phrase is opened for this call only and wiped again. Quick;
   * may wait for a running add or delete.
   *
   * @param entryId the {@link VaultEntry#getId()}, compared exactly
   * @param position the word's index, from 0 to {@link VaultEntry#getWordCount()} − 1
   * @return the word in a holder the caller closes as soon as the word is shown (try with
   *     resources)
   * @throws CoreException {@code LOCKED}; {@code ENTRY_NOT_FOUND}; {@code INVALID_FORMAT} or {@code
   *     TAMPERED} for a damaged sealed phrase
   * @throws IllegalArgumentException for a position outside the entry's phrase
   */
  @AnyThread
  @NonNull
  RevealedWord revealWord(@NonNull String entryId, int position) throws CoreException;

  /**
   * Checks a phrase against the ten BIP39 word lists, as {@link #addEntry} would; an invalid phrase
   * is an answer, not a failure. Quick; never waits.
   *
   * @param phrase the UTF-8 of the phrase as typed; the caller overwrites the array afterwards
   * @return the verdict, with the German message to show
   * @throws CoreException only {@code INTERNAL}
   */
  @AnyThread
  @NonNull
  MnemonicValidation validateMnemonic(@NonNull byte[] phrase) throws CoreException;

  /**
   * How a vault file is protected, from its header without any key. Quick; never waits, needs no
   * unlocked vault and changes none.
   *
   * @param vaultFile a vault file
   * @return its protection parameters
   * @throws CoreException {@code INVALID_FORMAT}; {@code UNSUPPORTED_VERSION}
   */
  @AnyThread @NonNull SecurityInfo securityInfo(@NonNull byte[] vaultFile) throws CoreException;

  /**
   * The identifier of a vault file, from its header without any key; every file of one vault has
   * the same. Quick; never waits, needs no unlocked vault and changes none.
   *
   * @param vaultFile a vault file
   * @return its identifier
   * @throws CoreException {@code INVALID_FORMAT}; {@code UNSUPPORTED_VERSION}
   */
  @AnyThread @NonNull VaultId vaultId(@NonNull byte[] vaultFile) throws CoreException;

  /**
   * The QR Code (level M, the smallest version that holds the text) of a text, for display, for
   * example of a recovery key. Quick; never waits.
   *
   * @param text 1 to 2048 UTF-8 bytes that a QR Code holds (a recovery key always fits)
   * @return the modules, without the quiet zone
   * @throws CoreException {@code INTERNAL} only
   * @throws IllegalArgumentException for an empty text or one too long for a QR Code
   */
  @AnyThread @NonNull QrMatrix qrMatrix(@NonNull String text) throws CoreException;

  /**
   * Locks the unlocked vault, if any, wiping its key in the library. Never throws; locking twice is
   * harmless. Quick; may wait for a running add or delete. Close any {@link DeviceKey} and {@link
   * RevealedWord} still held too: locking does not reach them.
   */
  @AnyThread void lock();

  /**
   * Whether a vault is unlocked. Never throws. Quick; may wait for a running add or delete.
   *
   * @return true from a create, unlock or open until {@link #lock()}
   */
  @AnyThread boolean isUnlocked();

  /**
   * The library's version. Quick; never waits.
   *
   * @return "0.2.0"
   * @throws CoreException {@code INTERNAL} when the text cannot be made
   */
  @AnyThread @NonNull String version() throws CoreException;
}
