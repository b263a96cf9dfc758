// The native methods of xyz.veridune.tindlebox.core.NativeCore, found by the runtime under
// their short JNI names and declared by the header javac -h makes from NativeCore.java. Each
// reads its arguments in parameter order (the first unreadable one ends the call), runs one
// operation, on the process's vault slot where it needs one, and leaves the rest to the frame.
// The second parameter (the class) is never used.
#include <jni.h>
#include <xyz_veridune_tindlebox_core_NativeCore.h>

#include "native/jni/frame.h"
#include "native/jni/process_slot.h"
#include "native/methods.h"

using tindlebox::Result;
using tindlebox::SecretBytes;
using tindlebox::SecretText;
using tindlebox::jni::process_slot;
using tindlebox::jni::read_byte_array;
using tindlebox::jni::read_text;
using tindlebox::jni::run_method;
namespace methods = tindlebox::methods;

extern "C" {

JNIEXPORT jbyteArray JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeAddEntry(
    JNIEnv* env, jclass, jstring name, jstring chain_id, jbyteArray phrase) {
  return run_method(env, [&]() -> Result<methods::ChangedFile> {
    TB_ASSIGN_OR_RETURN(const SecretText name_text, read_text(env, name));
    TB_ASSIGN_OR_RETURN(const SecretText chain_id_text, read_text(env, chain_id));
    TB_ASSIGN_OR_RETURN(const SecretBytes phrase_bytes, read_byte_array(env, phrase));
    return methods::add_entry(process_slot(), name_text.view(), chain_id_text.view(), phrase_bytes);
  });
}

JNIEXPORT jstring JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeCoreVersion(JNIEnv* env,
                                                                                        jclass) {
  return run_method(env, [] { return Result<std::string_view>(methods::core_version()); });
}

JNIEXPORT jbyteArray JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeCreateVault(
    JNIEnv* env, jclass, jbyteArray master_password, jstring recovery_key) {
  return run_method(env, [&]() -> Result<std::vector<std::uint8_t>> {
    TB_ASSIGN_OR_RETURN(const SecretBytes password, read_byte_array(env, master_password));
    TB_ASSIGN_OR_RETURN(const SecretText recovery_key_text, read_text(env, recovery_key));
    return methods::create_vault(process_slot(), password, recovery_key_text.view());
  });
}

JNIEXPORT jbyteArray JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeDeleteEntry(
    JNIEnv* env, jclass, jstring entry_id) {
  return run_method(env, [&]() -> Result<methods::ChangedFile> {
    TB_ASSIGN_OR_RETURN(const SecretText id, read_text(env, entry_id));
    return methods::delete_entry(process_slot(), id.view());
  });
}

JNIEXPORT jbyteArray JNICALL
Java_xyz_veridune_tindlebox_core_NativeCore_nativeExportDek(JNIEnv* env, jclass) {
  return run_method(env, [] { return methods::export_dek(process_slot()); });
}

JNIEXPORT jstring JNICALL
Java_xyz_veridune_tindlebox_core_NativeCore_nativeGenerateRecoveryKey(JNIEnv* env, jclass) {
  return run_method(env, [] { return methods::generate_recovery_key(); });
}

JNIEXPORT jboolean JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeIsUnlocked(JNIEnv*,
                                                                                        jclass) {
  return methods::is_unlocked(process_slot()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeLock(JNIEnv*, jclass) {
  methods::lock(process_slot());
}

JNIEXPORT jstring JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeOpenWithDek(
    JNIEnv* env, jclass, jbyteArray dek, jbyteArray vault_file) {
  return run_method(env, [&]() -> Result<tindlebox::VaultSummary> {
    TB_ASSIGN_OR_RETURN(const SecretBytes device_key, read_byte_array(env, dek));
    TB_ASSIGN_OR_RETURN(const SecretBytes file, read_byte_array(env, vault_file));
    return methods::open_with_dek(process_slot(), device_key, file);
  });
}

JNIEXPORT jstring JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeQrMatrix(JNIEnv* env,
                                                                                     jclass,
                                                                                     jstring text) {
  return run_method(env, [&]() -> Result<SecretText> {
    TB_ASSIGN_OR_RETURN(const SecretText content, read_text(env, text));
    return methods::qr_matrix(content.view());
  });
}

JNIEXPORT jbyteArray JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeRevealWord(
    JNIEnv* env, jclass, jstring entry_id, jint position) {
  return run_method(env, [&]() -> Result<SecretBytes> {
    TB_ASSIGN_OR_RETURN(const SecretText id, read_text(env, entry_id));
    return methods::reveal_word(process_slot(), id.view(), position);
  });
}

JNIEXPORT jstring JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeSecurityInfo(
    JNIEnv* env, jclass, jbyteArray vault_file) {
  return run_method(env, [&]() -> Result<tindlebox::SecurityInfo> {
    TB_ASSIGN_OR_RETURN(const SecretBytes file, read_byte_array(env, vault_file));
    return methods::security_info(file);
  });
}

JNIEXPORT jstring JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeSummary(JNIEnv* env,
                                                                                    jclass) {
  return run_method(env, [] { return methods::summary(process_slot()); });
}

JNIEXPORT jstring JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeUnlockVault(
    JNIEnv* env, jclass, jbyteArray master_password, jstring recovery_key, jbyteArray vault_file) {
  return run_method(env, [&]() -> Result<tindlebox::VaultSummary> {
    TB_ASSIGN_OR_RETURN(const SecretBytes password, read_byte_array(env, master_password));
    TB_ASSIGN_OR_RETURN(const SecretText recovery_key_text, read_text(env, recovery_key));
    TB_ASSIGN_OR_RETURN(const SecretBytes file, read_byte_array(env, vault_file));
    return methods::unlock_vault(process_slot(), password, recovery_key_text.view(), file);
  });
}

JNIEXPORT jstring JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeValidateMnemonic(
    JNIEnv* env, jclass, jbyteArray phrase) {
  return run_method(env, [&]() -> Result<tindlebox::MnemonicValidation> {
    TB_ASSIGN_OR_RETURN(const SecretBytes phrase_bytes, read_byte_array(env, phrase));
    return methods::validate_mnemonic(phrase_bytes);
  });
}

JNIEXPORT jstring JNICALL Java_xyz_veridune_tindlebox_core_NativeCore_nativeVaultId(
    JNIEnv* env, jclass, jbyteArray vault_file) {
  return run_method(env, [&]() -> Result<tindlebox::VaultId> {
    TB_ASSIGN_OR_RETURN(const SecretBytes file, read_byte_array(env, vault_file));
    return methods::vault_id(file);
  });
}

}  // extern "C"
